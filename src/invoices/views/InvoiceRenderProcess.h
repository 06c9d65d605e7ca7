#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;
class RenderStop;

// Prints invoices' HTML in a process of its own, `program --render-server`,
// which keeps its web engine running between prints: the web engine then
// runs in that process alone and opens no window of this one, and a print
// that crashes or hangs ends that process, never this one. Prints take turns;
// the process ends after a minute without work and starts again when needed.
class InvoiceRenderProcess : public QObject
{
    Q_OBJECT

public:
    // The longest a print may take before its process is ended.
    static constexpr std::chrono::seconds timeout{120};
    static constexpr std::chrono::seconds idleEnd{60};

    // The one render process of the program, made on first use.
    static InvoiceRenderProcess& shared();

    void setProgram(const QString& program);
    QString program() const { return m_program; }
    // Starts the process unless it runs, so that the next print finds its engine ready.
    void prepare();
    // The PDF printed from `html`; none when the process could not start or
    // failed, the print took longer than the time-out, or `stop` (when given)
    // was requested. A stopped print ends its process, and a fresh one starts.
    QCoro::Task<std::optional<QByteArray>> print(QString html, std::shared_ptr<RenderStop> stop);

signals:
    void turnFreed();

private:
    InvoiceRenderProcess();
    QCoro::Task<std::optional<QByteArray>> printInTurn(QString html, std::shared_ptr<RenderStop> stop);
    void end();

    QString m_program;
    QProcess* m_process = nullptr;
    bool m_busy = false;
    QTimer m_idle;
};
