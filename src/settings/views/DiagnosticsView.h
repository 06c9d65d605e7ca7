#pragma once

#include "store/AssistantArea.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class AppStore;
class AuthStore;
class QVBoxLayout;

// The system check: who is signed in, whether the `claude` tool is there and
// a test request through the AI gateway answers, whether the backend answers
// and live sync is connected, and the program's version. It runs when it
// opens and again on request; it changes no data.
class DiagnosticsView : public QDialog
{
    Q_OBJECT

public:
    DiagnosticsView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    enum class RowState { ok, failed, neutral };

    struct Result
    {
        AssistantArea::Diagnostics checks;
        bool backendAnswers = false;
        bool realtimeConnected = false;
    };

    const std::optional<Result>& result() const { return m_result; }
    bool running() const { return m_running; }
    // The banner's title: "All systems healthy", "1 thing need attention", ...
    QString bannerTitle() const;
    // The shown value and state of a status row, by its label.
    std::pair<QString, RowState> statusRow(const QString& label) const;

    QCoro::Task<void> run();

private:
    void redraw();
    void fill(QVBoxLayout* column);
    int attentionCount() const;
    bool healthy() const;

    AppStore& m_store;
    AuthStore& m_auth;
    std::optional<Result> m_result;
    bool m_running = false;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
};
