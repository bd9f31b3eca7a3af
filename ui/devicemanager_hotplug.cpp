// Devices plugged in and pulled out while the manager rests: the volume watcher signals, the
// window decides whether a detection may start now.
#include "ui/devicemanager.h"

#include "app/appcontext.h"
#include "device/devicezu.h"
#include "device/os.h"
#include "device/volumewatcher.h"
#include "download/resource.h"
#include "ui_devicemanager.h"

#include <QApplication>
#include <QDir>

void DeviceManager::watchVolumes()
{
    const Os *os = appContext().os;
    m_volumeWatcher = VolumeWatcher::create(os->watchedFolders());
    m_deviceVolumes = os->deviceVolumeRoots();
    m_volumeSettle.setSingleShot(true);
    m_volumeSettle.setInterval(volumeSettleMs);
    connect(m_volumeWatcher.get(), &VolumeWatcher::volumesChanged, &m_volumeSettle, qOverload<>(&QTimer::start));
    connect(&m_volumeSettle, &QTimer::timeout, this, &DeviceManager::volumesChanged);
}

int DeviceManager::ask(const QuestionBox &question)
{
    ++m_questionDepth;
    const int answer = askQuestion(question);
    --m_questionDepth;
    return answer;
}

bool DeviceManager::mayDetectByItself() const
{
    // Never behind a question, inside a step's work (a copy), with a download or a service
    // exchange under way, nor while the owner fills in the registration form.
    return m_questionDepth == 0 && !QApplication::activeModalWidget() && !userActionBlocked()
        && ui->pageWizard->currentWidget() != ui->page_enregistrement;
}

void DeviceManager::volumesChanged()
{
    if (!mayDetectByItself())
        return; // looked at again with the next notice, against the volumes seen before
    const QStringList present = appContext().os->deviceVolumeRoots();
    const QStringList before = m_deviceVolumes;
    m_deviceVolumes = present;
    if (workflow.phase == 3 && workflow.step == 11 && m_confirmationHolds > 0) {
        followDeviceBackElsewhere(present);
        return;
    }
    if (workflow.phase != 6)
        return;
    bool appeared = false;
    for (const QString &root : present)
        appeared = appeared || !before.contains(root);
    const QString detectedRoot = appContext().device->volumeRoot;
    // Pulled out from the device page or a detection page: the page of a device not found.
    const bool detectedGone = !detectedRoot.isEmpty() && !present.contains(QDir::cleanPath(detectedRoot))
        && (workflow.step == 0 || workflow.step == 2 || workflow.step == 3 || workflow.step == 4);
    if ((appeared && ui->b_lancerDetection->isEnabled()) || detectedGone) {
        qDebug("Device volumes now %s: detection", qPrintable(present.join(QLatin1Char(' '))));
        detecter();
    }
}

void DeviceManager::followDeviceBackElsewhere(const QStringList &deviceVolumes)
{
    AppContext &context = appContext();
    DeviceZu *device = context.device;
    if (device->volumeRoot.isEmpty() || deviceVolumes.contains(QDir::cleanPath(device->volumeRoot)))
        return;
    const QByteArray imei = "IMEI=" + device->imei.toLatin1();
    for (const QString &root : deviceVolumes) {
        if (device->imei.isEmpty() || !DeviceZu::identityEntries(root + QStringLiteral("/zu/zu.vq")).contains(imei))
            continue;
        qDebug("Device %s back on %s", qPrintable(device->imei), qPrintable(root));
        device->volumeRoot = root;
        device->setSerialDir(root + QStringLiteral("/zu"));
        context.os->readDiskSpace(root);
        context.programResource->deviceDir.setPath(root);
        context.geoMapResource->deviceDir.setPath(root + QStringLiteral("/maps"));
        return;
    }
}
