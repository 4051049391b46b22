#!/usr/bin/env bash
# Given a ctest LastTest.log: succeeds when at least one test failed and
# every failed test's output holds LeakSanitizer's own fatal error (its
# tracer crashing at exit), and no sanitizer report of the program itself.
set -euo pipefail
awk '
  /^[0-9]+\/[0-9]+ Testing: / { lsan = 0; report = 0 }
  /LeakSanitizer has encountered a fatal error/ { lsan = 1 }
  /ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:/ { report = 1 }
  /^Test Failed\./ { failed++; if (!lsan || report) other++ }
  END { exit (failed > 0 && other == 0) ? 0 : 1 }
' "$1"
