/*
 * Shows a PDF certificate in a top-level window of its own and prints it. showCertificate builds a
 * viewer that deletes itself when closed and loads the file into the QPdfDocument that the
 * QPdfView displays as stacked pages; the window is shown only when loading succeeds. The print
 * button opens a print dialog, and when it is accepted printTo renders each page as an image and
 * draws it, scaled, at the top of the printable area.
 */
#include "ui/certificateviewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window makes the viewer a separate window even though it has a parent. The document and the
// view are its children and go with it.
CertificateViewer::CertificateViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
{
    setObjectName(QStringLiteral("certificateViewer"));
    setWindowTitle(tr("Certificat de conformité"));
    m_view->setObjectName(QStringLiteral("certificateView"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);

    auto *printButton = new QPushButton(tr("Imprimer"), this);
    printButton->setObjectName(QStringLiteral("b_printCertificate"));
    auto *closeButton = new QPushButton(tr("Fermer"), this);
    closeButton->setObjectName(QStringLiteral("b_closeCertificate"));
    connect(printButton, &QPushButton::clicked, this, &CertificateViewer::print);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    resize(640, 720);
}

bool CertificateViewer::load(const QString &path)
{
    // A file that opens but has no page is refused too. close leaves the document empty, so the
    // view draws nothing.
    if (m_document->load(path) != QPdfDocument::Error::None || m_document->pageCount() < 1) {
        m_document->close();
        return false;
    }
    setWindowTitle(tr("Certificat de conformité") + QStringLiteral(" - ") + QFileInfo(path).fileName());
    return true;
}

bool CertificateViewer::printTo(QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    for (int page = 0; page < m_document->pageCount(); ++page) {
        // newPage is called only before the second and later pages, so no blank sheet leads.
        if (page > 0 && !printer->newPage())
            return false;
        const QRect area = painter.viewport();
        // The page's point size is fitted to the viewport with its proportions kept, then centred
        // across and set at the top. For example, a 595x842 page on a 4000x5000 area becomes
        // 3533x5000, with 233 left on each side.
        QSize size = m_document->pagePointSize(page).toSize();
        size.scale(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.x() + (area.width() - size.width()) / 2, area.y(), size.width(), size.height());
        // Drawn at 300 dots per inch at most: a page at the printer's own resolution can
        // take hundreds of megabytes, for no sharper print of a certificate.
        const qreal scale = qMin<qreal>(1.0, 300.0 / qMax(1, printer->resolution()));
        // Rendered at scale times the target size, then stretched back by drawImage. At 1200 dpi
        // the scale is 0.25, so a 3533x5000 target renders as 883x1250.
        const QImage image = m_document->render(page, (QSizeF(size) * scale).toSize());
        painter.drawImage(target, image);
    }
    // The painter is ended only after the last page; its result is the method's.
    return painter.end();
}

void CertificateViewer::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printTo(&printer);
}

bool CertificateViewer::showCertificate(const QString &path, QWidget *parent)
{
    auto *viewer = new CertificateViewer(parent);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // The window was never shown, so it is deleted here. WA_DeleteOnClose acts only when the
    // window is closed.
    if (!viewer->load(path)) {
        delete viewer;
        return false;
    }
    viewer->show();
    viewer->raise();
    return true;
}
