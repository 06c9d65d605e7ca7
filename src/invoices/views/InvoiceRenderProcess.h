#pragma once

#include "invoices/views/InvoiceRendering.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;
// Prints invoices' HTML in a process of its own, `program --render-server`,
// which keeps its web engine running between prints: the web engine then
// runs in that process alone and opens no window of this one, and a print
// that crashes or hangs ends that process, never this one. Prints take turns;
// the process ends after a minute without a print and starts again when needed.
//
// Each request is a line "<html file>\t<pdf file>\t<page width>"; the answer
// a line "done <exit code> <pages>", the PDF in its file and, when a page
// width was asked for, each page drawn that wide as PNG beside it
// (pageFile()). What this side reads back is bounded.
class InvoiceRenderProcess : public QObject
{
    Q_OBJECT

public:
    // The longest a print may take before its process is ended.
    static constexpr std::chrono::seconds timeout{120};
    static constexpr std::chrono::seconds idleEnd{60};
    // What is read back of one print.
    static constexpr qint64 maxPdfBytes = 64 * 1024 * 1024;
    static constexpr qint64 maxPageBytes = 32 * 1024 * 1024;
    static constexpr int maxPages = 40;
    static constexpr int maxPageWidth = 4000;
    // What the process writes to its error output (the web engine's notes, such as
    // running without its sandbox as root) goes to the program's log under
    // "com.ostrivagen.vornelo.render", a line at a time: each line cut at
    // maxErrorLineBytes, at most maxErrorLines lines a process, then one line saying
    // that the rest was left out.
    static constexpr qsizetype maxErrorLineBytes = 1000;
    static constexpr int maxErrorLines = 200;

    // The file of page `index` (from 1) drawn beside the PDF at `pdfPath`.
    static QString pageFile(const QString& pdfPath, int index);

    // The one render process of the program, made on first use.
    static InvoiceRenderProcess& shared();

    // The program set, else the web program.
    void setProgram(const QString& program);
    QString program() const;
    // How long the process waits without a print before it ends; idleEnd unless set.
    void setIdleEnd(std::chrono::milliseconds wait);
    // Starts the process unless it runs, so that the next print finds its engine ready.
    void prepare();
    // The PDF printed from `html`, with its pages drawn `pageWidth` pixels
    // wide when that is positive; none when the process could not start or
    // failed, the print took longer than the time-out, answered more than the
    // bounds allow, or `stop` (when given) was requested. A stopped print ends
    // its process, and a fresh one starts.
    QCoro::Task<std::optional<InvoicePrint>> print(QString html, int pageWidth,
                                                   std::shared_ptr<RenderStop> stop);

signals:
    void turnFreed();

private:
    InvoiceRenderProcess();
    QCoro::Task<std::optional<InvoicePrint>> printInTurn(QString html, int pageWidth,
                                                         std::shared_ptr<RenderStop> stop);
    void end();

    QString m_program;
    QProcess* m_process = nullptr;
    bool m_busy = false;
    QTimer m_idle;
};
