// Progress of downloads and copies, the two-step program update and the manager launch.
#include "ui/devicemanager.h"

#include "ui_devicemanager.h"

#include <QTime>

void DeviceManager::showTransferProgress(const QString &title, qint64 total, float startPercent,
                                         float currentPercent, qint64 elapsedMs)
{
    QString statusText;
    if (!title.isEmpty()) {
        transferTitle = title;
        displayedEstimate = 0;
        statusText = tr("%1\nCalcul du temps de traitement en cours").arg(title);
    } else {
        statusText = QStringLiteral("%1\n").arg(transferTitle);
    }
    if (total > 0 && elapsedMs > 0 && currentPercent > startPercent) {
        qint64 estimate = qint64(double(elapsedMs) * 100.0 / double(currentPercent - startPercent));
        if (estimate < displayedEstimate - 2000 || estimate > displayedEstimate + 2000)
            displayedEstimate = estimate;
        else
            estimate = displayedEstimate;
        const qint64 done = qint64(double(total) * double(currentPercent) / 100.0);
        ui->transfert_tailleFichier->setText(formatKo(int(total)));
        ui->transfert_transfere->setText(formatKo(int(done)));
        ui->transfert_restant->setText(formatKo(int(total - done)));
        const QString format = QStringLiteral("h'h 'mm'm 'ss's'");
        auto asTime = [&format](qint64 ms) { return QTime::fromMSecsSinceStartOfDay(int(((ms % 86400000) + 86400000) % 86400000)).toString(format); };
        ui->transfert_tempsEstime->setText(asTime(estimate));
        ui->transfert_tempsPasse->setText(asTime(elapsedMs));
        ui->transfert_tempsRestant->setText(asTime(displayedEstimate - elapsedMs));
    }
    ui->l_telechargement->setText(statusText);
}

QString DeviceManager::formatKo(int bytes)
{
    return QStringLiteral("%1 %2 Ko").arg(bytes / 1000000).arg((bytes / 1000) % 1000, 3, 10, QLatin1Char('0'));
}

void DeviceManager::showTwoStepInstructions()
{
}

void DeviceManager::terminate2StepsUpdate()
{
}
