#pragma once

// Helpers of the benchmark programs: the median of a step's runs, a run in a
// fresh process of the same program, and perf recording of one step.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace BenchRuns {

// Offscreen unless told otherwise; true in the "--child" process that measures.
inline bool startsChild(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc > 1 && QByteArray(argv[1]) == "--child";
}

// The first argument, 5 without it.
inline int runCount(int argc, char *argv[])
{
    return argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
}

// Runs the event loop for that long.
inline void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The three load averages and the process counts, as /proc/loadavg says.
inline QByteArray machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// One line per step: "what: median M unit, min A, max B" and the goal.
inline void printSummary(const char *what, const QList<double> &values, const char *unit, const char *goal)
{
    if (values.isEmpty())
        return;
    std::printf("%s: median %.3f %s, min %.3f, max %.3f%s\n", what, median(values), unit,
                *std::min_element(values.cbegin(), values.cend()), *std::max_element(values.cbegin(), values.cend()),
                goal);
}

// Runs this program with "--child" (and the extra arguments) and returns the fields of the last line
// it printed; empty when the run failed (the end of its log goes to stderr)
// or gave another number of fields.
inline QList<QByteArray> runChild(int run, int fieldCount, int timeoutMs, const QStringList &extra = {})
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + extra);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "run %d failed:\n%s\n", run, process.readAllStandardError().right(2000).constData());
        return {};
    }
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (fields.size() != fieldCount) {
        std::fprintf(stderr, "run %d gave no figures\n", run);
        return {};
    }
    return fields;
}

// With BENCH_PROFILE=<step name> and BENCH_PERF_CTL=<fifo>
// (perf record --control=fifo:<fifo> -D -1), perf records only that step.
class ProfiledStep
{
public:
    explicit ProfiledStep(const char *step)
    {
        const QByteArray wanted = qgetenv("BENCH_PROFILE");
        if (wanted.isEmpty() || wanted != step)
            return;
        m_control.setFileName(QString::fromLocal8Bit(qgetenv("BENCH_PERF_CTL")));
        if (m_control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            m_control.write("enable\n");
    }
    ~ProfiledStep()
    {
        if (m_control.isOpen())
            m_control.write("disable\n");
    }

private:
    QFile m_control;
};

} // namespace BenchRuns
