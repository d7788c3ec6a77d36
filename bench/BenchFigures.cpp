#include "bench/BenchFigures.h"

#include "bench/ProcessTree.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace benchfigures {

namespace {
constexpr int SettleMilliseconds = 3000;
constexpr int WarmUpReloads = 100;
constexpr int ReloadsPerSample = 20;
} // namespace

void reportIdleFigures(QObject *context, int seconds)
{
    QTimer::singleShot(SettleMilliseconds, context, [context, seconds] {
        const pid_t self = getpid();
        const double ownBefore = processtree::cpuSeconds(self);
        const double allBefore = processtree::totalCpuSeconds(self);
        QTimer::singleShot(seconds * 1000, context, [=] {
            std::printf("idle-cpu-own-seconds %.3f\nidle-cpu-all-seconds %.3f\npss-kb %ld\nown-pss-kb %ld\n",
                        processtree::cpuSeconds(self) - ownBefore, processtree::totalCpuSeconds(self) - allBefore,
                        processtree::totalPssKilobytes(self), processtree::pssKilobytes(self));
            QCoreApplication::quit();
        });
    });
}

SoakRecorder::SoakRecorder(int reloads) : m_reloads(reloads) { }

bool SoakRecorder::reloadCompleted()
{
    ++m_completed;
    const int sinceWarmUp = m_completed - WarmUpReloads;
    if (sinceWarmUp >= 0 && sinceWarmUp % ReloadsPerSample == 0) {
        const pid_t self = getpid();
        m_samples.push_back({sinceWarmUp, processtree::totalPssKilobytes(self), processtree::pssKilobytes(self)});
    }
    if (sinceWarmUp < m_reloads)
        return true;
    report();
    QCoreApplication::quit();
    return false;
}

double SoakRecorder::growthPerThousandReloads(long Sample::*kilobytes) const
{
    double meanX = 0;
    double meanY = 0;
    for (const Sample &sample : m_samples) {
        meanX += sample.reload;
        meanY += sample.*kilobytes;
    }
    meanX /= m_samples.size();
    meanY /= m_samples.size();
    double covariance = 0;
    double variance = 0;
    for (const Sample &sample : m_samples) {
        covariance += (sample.reload - meanX) * (sample.*kilobytes - meanY);
        variance += (sample.reload - meanX) * (sample.reload - meanX);
    }
    return variance > 0 ? 1000 * covariance / variance : 0;
}

void SoakRecorder::report() const
{
    std::printf("soak-reloads %d\nsoak-pss-growth-kb %.0f\nsoak-own-pss-growth-kb %.0f\n", m_reloads,
                growthPerThousandReloads(&Sample::totalKilobytes), growthPerThousandReloads(&Sample::ownKilobytes));
}

} // namespace benchfigures
