#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class RenderStop;

// Prints an invoice's HTML in a process of its own: `program --render-invoice
// <html> <pdf>` in a private temporary folder. The web engine then runs in
// that process alone; a print that crashes, hangs or is stopped ends that
// process, never this one.
namespace InvoiceRenderProcess {

// The longest a print may take before its process is ended.
constexpr std::chrono::seconds timeout{120};

// The PDF the process wrote; none when it could not start, failed, took
// longer than the time-out, or `stop` (when given) was requested.
QCoro::Task<std::optional<QByteArray>> print(QString program, QString html, std::shared_ptr<RenderStop> stop);

} // namespace InvoiceRenderProcess
