#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <optional>

class AppStore;
class QLabel;
class QPushButton;

// One large action of the first-run welcome: a symbol, a title, a subtitle
// and an arrow at the bottom right, on a raised card; a click anywhere runs it.
class OnboardingTile : public QAbstractButton
{
    Q_OBJECT

public:
    OnboardingTile(SymbolName icon, const QString& title, const QString& subtitle, const ThemeColor& tint,
                   QWidget* parent = nullptr);

    QString title() const { return text(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_icon;
    QString m_subtitle;
    ThemeColor m_tint;
};

// What the content column shows while no loaded project is chosen. Without
// any project it offers three ways to start (dictate, paste a brief, import
// the calendar), once a load of the store's session has ended; until then it
// says that it is loading. With projects it asks to pick one, or to capture with AI.
// Each action only asks for the main window's sheet through its signal.
class WelcomeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeScreen(AppStore& store, QWidget* parent = nullptr);

    // The capture and calendar import ways show only once their sheets are connected.
    void setCaptureOffered(bool offered);
    void setCalendarImportOffered(bool offered);

    bool isFirstRun() const { return m_firstRun; }
    QString titleText() const;
    const QList<OnboardingTile*>& tiles() const { return m_tiles; }
    QPushButton* captureButton() const { return m_capture; }

signals:
    void captureRequested();
    void projectBriefRequested();
    void calendarImportRequested();

private:
    void showStore();

    AppStore& m_store;
    bool m_firstRun = false;
    // The store's session whose full reload ended last, if any.
    std::optional<quint64> m_loadedSession;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_tileRow;
    QList<OnboardingTile*> m_tiles;
    bool m_captureOffered = false;
    QPushButton* m_capture;
};
