#pragma once
// The soak run's measuring tools: the event loop's probe, percentiles, the process figures
// read from /proc, and the monitoring-server stand-in in a process of its own.

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace soak {

struct Spread {
    double p50 = 0, p99 = 0, max = 0;
    size_t count = 0;
};

inline Spread spread(std::vector<double> values) {
    Spread s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[std::min(values.size() - 1, size_t(q * values.size()))];
    };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = values.back();
    return s;
}

// A precise timer that should fire every intervalMs: how late each firing came is how long the
// event loop was busy elsewhere.
class LoopProbe : public QObject {
public:
    explicit LoopProbe(int intervalMs) : m_interval(intervalMs) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_late.push_back(std::max(0.0, (now - m_last) / 1e6 - m_interval));
            m_last = now;
        });
    }
    void start() {
        m_late.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    const std::vector<double>& lateness() const { return m_late; }

private:
    int m_interval;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_late;
};

// What the disk under the station does meanwhile: a thread of its own writes a page into a file
// beside the station and syncs it every intervalMs, as a commit syncs its journal and database.
class DiskProbe {
public:
    struct Sync {
        qint64 startNs, endNs;
    };
    ~DiskProbe() { stop(); }
    void start(const QString& file, const QElapsedTimer* clock, int intervalMs) {
        m_fd = ::open(file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (m_fd < 0)
            return;
        m_running = true;
        m_thread = std::thread([this, clock, intervalMs] {
            const std::string page(4096, 'x');
            while (m_running) {
                const qint64 start = clock->nsecsElapsed();
                if (::pwrite(m_fd, page.data(), page.size(), 0) < 0 || ::fdatasync(m_fd) != 0)
                    break;
                const qint64 end = clock->nsecsElapsed();
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_syncs.push_back({start, end});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            }
        });
    }
    void stop() {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    std::vector<Sync> syncs() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_syncs;
    }
    // The longest sync that overlapped [fromNs, toNs], in ms.
    static double longestDuring(const std::vector<Sync>& syncs, qint64 fromNs, qint64 toNs) {
        double longest = 0;
        for (const Sync& s : syncs)
            if (s.endNs >= fromNs && s.startNs <= toNs)
                longest = std::max(longest, (s.endNs - s.startNs) / 1e6);
        return longest;
    }

private:
    int m_fd = -1;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Sync> m_syncs;
};

// Resident and peak resident memory (MB) of a process from /proc/PID/status; 0 when unknown.
inline std::pair<double, double> residentMb(qint64 pid = 0) {
    std::ifstream in(pid ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
    std::string line;
    double rss = 0, peak = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        double kb = 0;
        fields >> key >> kb;
        if (key == "VmRSS:")
            rss = kb / 1024;
        else if (key == "VmHWM:")
            peak = kb / 1024;
    }
    return {rss, peak};
}

// Starts the peak resident memory (VmHWM) afresh from now (Linux 4.0 and later).
inline void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// User plus system CPU seconds of this process, or of another one from /proc/PID/stat.
inline double cpuSeconds(qint64 pid = 0) {
    if (!pid) {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields count from its closing bracket.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        else if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The calling thread's time on a core and time runnable but waiting for one (ns), from
// /proc/thread-self/schedstat: what is left of a wait was spent blocked (a lock, the disk).
struct ThreadTimes {
    qint64 onCpuNs = 0, waitingNs = 0;
};
inline ThreadTimes threadTimes() {
    std::ifstream in("/proc/thread-self/schedstat");
    ThreadTimes t;
    in >> t.onCpuNs >> t.waitingNs;
    return t;
}

inline std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// orvex-monitoring-server in a process of its own: its writing never shares the desk's event
// loop. Every port is chosen by the system and read back from what it prints.
class StandIn {
public:
    bool start(const QString& program, const QStringList& arguments, QString* error) {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            const QString text = QString::fromLocal8Bit(m_process.readAllStandardError());
            for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
                m_notices << line;
                std::fprintf(stderr, "  [stand-in] %s\n", qPrintable(line));
            }
        });
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            *error = m_process.errorString();
            return false;
        }
        static const QRegularExpression ports(
            QStringLiteral(R"(lines (\d+), discovery (\d+), time (\d+), map (\d+))"));
        // It reads every object's alarm sources before it listens: on a station of 500 000
        // objects that takes half a minute or more on a busy machine.
        QElapsedTimer waited;
        waited.start();
        QString out;
        while (waited.elapsed() < 300000) {
            if (!m_process.waitForReadyRead(1000) && m_process.state() != QProcess::Running)
                break;
            out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
            const QRegularExpressionMatch m = ports.match(out);
            if (m.hasMatch()) {
                linePort = quint16(m.captured(1).toUInt());
                timePort = quint16(m.captured(3).toUInt());
                m_greeting = out;
                return true;
            }
        }
        *error = QStringLiteral("the stand-in printed no ports: ") + out + m_notices.join(u'\n');
        return false;
    }
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    qint64 pid() const { return m_process.processId(); }
    const QStringList& notices() const { return m_notices; }
    const QString& greeting() const { return m_greeting; }

    quint16 linePort = 0;
    quint16 timePort = 0;

private:
    QProcess m_process;
    QStringList m_notices;
    QString m_greeting;
};

} // namespace soak
