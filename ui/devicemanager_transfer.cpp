// Progress of downloads and copies, the two-step program update and the manager launch.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "download/resource.h"
#include "ui_devicemanager.h"

#include <QDir>
#include <QPushButton>
#include <QTime>
#include <QTimer>

// A non-empty title starts a new transfer: the title is stored and the shown estimate is reset. An
// empty title reuses the stored title. Sizes and times are refreshed only once progress has moved
// past startPercent, which also keeps the extrapolation from dividing by zero.
void DeviceManager::showTransferProgress(const QString &title, qint64 total, float startPercent,
                                         float currentPercent, qint64 elapsedMs, qint64 remainingMs)
{
    QString statusText;
    if (!title.isEmpty()) {
        transferTitle = title;
        // With the estimate back at zero, the next estimate that differs from zero by more than
        // two seconds replaces it.
        displayedEstimate = 0;
        statusText = tr("%1\nCalcul du temps de traitement en cours").arg(title);
    } else {
        statusText = QStringLiteral("%1\n").arg(transferTitle);
    }
    // Example of extrapolation: startPercent 20, currentPercent 30, elapsedMs 5000 and remainingMs
    // negative give 5000 * 100 / 10 = 50000 ms.
    if (total > 0 && elapsedMs > 0 && currentPercent > startPercent) {
        // Known ahead (a copy spread over time), or drawn from the pace so far.
        qint64 estimate = remainingMs >= 0 ? elapsedMs + remainingMs
                                           : qint64(double(elapsedMs) * 100.0 / double(currentPercent - startPercent));
        // The displayed estimate changes only when the new one moves more than 2000 ms away. With
        // 40000 shown, 41500 keeps 40000 while 43000 replaces it, so the time does not flicker.
        if (estimate < displayedEstimate - 2000 || estimate > displayedEstimate + 2000)
            displayedEstimate = estimate;
        else
            estimate = displayedEstimate;
        // Bytes done come from the percentage: a total of 2000000 at 25% gives 500000.
        const qint64 done = qint64(double(total) * double(currentPercent) / 100.0);
        ui->transfert_tailleFichier->setText(formatKo(total));
        ui->transfert_transfere->setText(formatKo(done));
        ui->transfert_restant->setText(formatKo(total - done));
        const QString format = QStringLiteral("h'h 'mm'm 'ss's'");
        // Wraps any value into one day, turning negatives positive, because QTime only holds 0 to
        // 86399999 ms. Durations of a day or more lose their whole days.
        auto asTime = [&format](qint64 ms) { return QTime::fromMSecsSinceStartOfDay(int(((ms % 86400000) + 86400000) % 86400000)).toString(format); };
        ui->transfert_tempsEstime->setText(asTime(estimate));
        ui->transfert_tempsPasse->setText(asTime(elapsedMs));
        // The remaining time is measured against the smoothed estimate, so it can go negative and
        // is then wrapped by asTime.
        ui->transfert_tempsRestant->setText(asTime(displayedEstimate - elapsedMs));
    }
    ui->l_telechargement->setText(statusText);
}

QString DeviceManager::formatKo(qint64 bytes)
{
    // Splits the byte count into groups of thousands with the lower group zero-padded: 1234567
    // gives "1 234 Ko" and 56789 gives "0 056 Ko".
    return QStringLiteral("%1 %2 Ko").arg(bytes / 1000000).arg((bytes / 1000) % 1000, 3, 10, QLatin1Char('0'));
}

void DeviceManager::showResourceUnavailable(const QString &typeWord)
{
    // Only "program" and "geo_map" map to a label. Any other word leaves the screen unchanged.
    QLabel *label = typeWord == QLatin1String("program") ? ui->l_versionProgramme
        : typeWord == QLatin1String("geo_map")           ? ui->l_versionMap
                                                         : nullptr;
    if (label)
        label->setText(resourceUnavailableText());
}

QString DeviceManager::resourceUnavailableText()
{
    return tr("La mise à jour n'est pas disponible pour le moment.\n"
              "Veuillez relancer la détection ultérieurement.");
}

void DeviceManager::showTwoStepInstructions()
{
    ui->listeTexte->setText(tr("Le programme de votre appareil nécessite une mise à jour spécifique.\n")
                            + tr("Durant tout le processus, votre Quorvel affichera l'écran présenté ci-dessous\n")
                            + tr("Veuillez suivre attentivement les instructions sans éteindre l'appareil\n")
                            + tr("ni quitter QuorvelZuManager \n\n"));
    // Only the vertical alignment is switched to top; the horizontal part is kept.
    ui->listeTexte->setAlignment(Qt::AlignTop | (ui->listeTexte->alignment() & Qt::AlignHorizontal_Mask));
    ui->listeTexte2->show();
    ui->listeTexte2->setText(
        tr("1) Ejectez et déconnectez votre appareil.                              \n")
        + tr("2) Patientez 5 secondes durant la préparation,                         \n")
        + tr("3) Reconnectez votre appareil. vous devez voir apparaitre l’image ci-dessous \n")
        + tr("4) Attendez qu'il soit reconnu par l'ordinateur                        \n")
        + tr("5) Appuyez sur le bouton 'continuer'. La mise à jour commmencera aussitôt \n"));
    ui->l_alert->show();
    displayAlert(1, 3, true, false);
    QDir::setCurrent(QDir::homePath());
    ui->b_continuer->show();
    ui->b_continuer->setEnabled(true);
    // The engine waits for the owner's confirmation.
    workflow.requestStarted();
    // The hold count lets terminate2StepsUpdate act only after this setup has run. It is
    // decremented again there.
    ++m_confirmationHolds;
    disconnectContinue();
    connect(ui->b_continuer, &QPushButton::clicked, this, &DeviceManager::terminate2StepsUpdate);
    // Quitting stays disabled until the owner confirms with Continue.
    ui->b_quitter->setEnabled(false);
}

void DeviceManager::terminate2StepsUpdate()
{
    // Clicks with no pending hold, or while the engine is busy, are ignored. This means a repeated
    // click cannot release the hold or call requestDone twice.
    if (m_confirmationHolds <= 0 || engineBusy())
        return;
    ui->listeTexte->setText(tr("Le nouveau programme va pouvoir s'installer sur votre matériel.\n")
                            + tr("Patientez durant le téléchargement et la copie du programme\n")
                            + tr("Puis éjectez et déconnectez votre appareil afin\n")
                            + tr("que le nouveau programme puisse s'activer"));
    // repaint draws the new text at once instead of at the next event loop pass.
    ui->listeTexte->repaint();
    ui->listeTexte2->hide();
    ui->l_alert->show();
    displayAlert(1, 3, true, false);
    letEventsRun();

    disconnect(ui->b_continuer, &QPushButton::clicked, this, &DeviceManager::terminate2StepsUpdate);
    showPage(ui->page_device);
    ui->b_continuer->setEnabled(false);
    ui->b_continuer->hide();
    ui->b_quitter->setEnabled(false);
    ui->listeTexte->setAlignment(Qt::AlignVCenter | (ui->listeTexte->alignment() & Qt::AlignHorizontal_Mask));
    // The hold is released before the workflow moves on. requestDone pairs with the requestStarted
    // made when the instructions were shown.
    --m_confirmationHolds;
    workflow.moveTo(3, 100);
    workflow.requestDone();
}
