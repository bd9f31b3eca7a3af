#pragma once

#include <QWidget>

class QPdfDocument;
class QPdfView;
class QPrinter;

// The manager's own window for the certificate, for a desktop without a PDF viewer: the
// document's pages one under the other, with a button that prints them.
class CertificateViewer : public QWidget
{
    Q_OBJECT

public:
    explicit CertificateViewer(QWidget *parent = nullptr);

    // Loads the PDF at path; false when it is not a readable PDF (nothing is shown then).
    bool load(const QString &path);
    QPdfDocument *document() const { return m_document; }
    // Every page on printer, each scaled to the printable area with its proportions kept.
    // False when the printer cannot be drawn on.
    bool printTo(QPrinter *printer);

    // Opens the viewer on the certificate at path as a window of its own, deleted when
    // closed. False, with no window, when the file is not a readable PDF.
    static bool showCertificate(const QString &path, QWidget *parent);

private:
    // The print dialog, then the printing.
    void print();

    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
};
