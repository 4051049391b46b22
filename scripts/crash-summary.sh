#!/usr/bin/env bash
# Given a ctest LastTest.log: for every failed test that crashed, prints the
# signal and the first frames of its main thread's stack, one short line
# each, so that the end of a long log still tells where it crashed.
set -euo pipefail
[ -f "$1" ] || exit 0
awk '
  function flush() {
    if (name != "" && failed && sig != "") {
      print "[test] " name ": " sig
      for (i = 0; i < n && i < 18; i++) print "[test]   " frame[i]
    }
    name = ""; failed = 0; sig = ""; n = 0; inMain = 0
  }
  /^[0-9]+\/[0-9]+ Testing: / { flush(); name = $3; next }
  /^Test Failed\./ { failed = 1; next }
  /Received signal [0-9]+/ { sig = $0; sub(/^.*Received/, "Received", sig); n = 0; inMain = 1; next }
  /^Thread 1 / { n = 0; inMain = 1; next }
  /^Thread [0-9]+ / { inMain = 0; next }
  inMain && /^#[0-9]+ / {
    line = $0
    sub(/ 0x[0-9a-f]+ in /, " ", line)
    if (length(line) > 160) line = substr(line, 1, 160)
    frame[n++] = line
  }
  END { flush() }
' "$1"
