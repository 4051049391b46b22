/*
 * Gives the USB-DMX widgets their common open, close and identity behaviour. Open, close and
 * isOpen go to the I/O backend when one is set and to the orvftdi device otherwise, while the
 * names and serial come from the device in both cases. Widgets can share a device, whose user
 * count decides which destructor releases it.
 */
#include "light/output/usbdmx/UsbDmxWidget.h"

#include "light/output/usbdmx/OrvFtdi.h"

FtdiUSBWidget::FtdiUSBWidget(const QString &serial, const QString &name, const QString &vendor, orvftdi *device,
                             quint32 deviceIndex, bool vcom)
{
    if (device) {
        m_device = device;
        // A new device already counts its creator as one user, so only a shared one is raised
        // here.
        m_device->addUsers(1);
    } else {
        m_device = new orvftdi(serial, name, vendor, deviceIndex, vcom);
    }
}

FtdiUSBWidget::FtdiUSBWidget(UsbIoBackend *backend, const QString &serial, const QString &name,
                             const QString &vendor, quint32 deviceIndex)
    : m_device(new orvftdi(serial, name, vendor, deviceIndex, false))
    , m_backend(backend)
    , m_ownsBackend(true)
{
}

FtdiUSBWidget::~FtdiUSBWidget()
{
    if (m_backend && m_ownsBackend) {
        m_backend->close();
        delete m_backend;
    }
    m_backend = nullptr;
    if (m_device) {
        // The device closes itself when deleted.
        if (m_device->userCount() <= 1)
            m_device->deleteLater();
        else
            m_device->addUsers(-1);
        m_device = nullptr;
    }
}

bool FtdiUSBWidget::open()
{
    if (m_backend)
        return m_backend->open();
    if (!m_device)
        return false;
    // The chain stops at the first failure. The device must be opened first, because the other
    // calls refuse without a handle.
    const bool ok = m_device->open() && m_device->reset() && m_device->setBaudRate(DmxBaudRate)
        && m_device->setDataCharacteristics() && m_device->setFlowControl() && m_device->purgeBuffers();
    if (!ok)
        close();
    return ok;
}

bool FtdiUSBWidget::close()
{
    if (m_backend)
        return m_backend->close();
    return m_device ? m_device->close() : true;
}

bool FtdiUSBWidget::isOpen()
{
    if (m_backend)
        return m_backend->isOpen();
    return m_device && m_device->isOpen();
}

QString FtdiUSBWidget::serial()
{
    return m_device ? m_device->serial() : QString();
}

QString FtdiUSBWidget::name()
{
    return m_device ? m_device->name() : QString();
}

QString FtdiUSBWidget::displayName()
{
    // Passing both texts in one arg() call keeps a "%1" or "%2" inside the name from being
    // replaced by the serial.
    return QStringLiteral("%1 (S/N: %2)").arg(name(), serial());
}

QString FtdiUSBWidget::assignedName()
{
    return m_assignedName;
}

QString FtdiUSBWidget::vendor()
{
    return m_device ? m_device->vendor() : QString();
}

QString FtdiUSBWidget::infoHtml()
{
    return QString();
}

bool FtdiUSBWidget::writeUniverse(const QByteArray &)
{
    return false;
}

// Passing null sends open, close and isOpen back to the device. The caller must keep a backend
// alive while it is set.
void FtdiUSBWidget::setIoBackend(UsbIoBackend *backend)
{
    if (m_ownsBackend)
        delete m_backend;
    m_backend = backend;
    m_ownsBackend = false;
}
