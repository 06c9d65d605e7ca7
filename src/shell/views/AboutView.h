#pragma once

#include <QDialog>
#include <QPointer>

class GlobalHotkey;
class QLabel;
class QPushButton;

// The About sheet: the brand mark, the product's name and tagline, the
// version with its build number, whether Ctrl+Alt+Space works here, and a
// link to the product's site, under a title bar with a close button. It is
// 420 by 380 points and holds nothing between showings.
class AboutView : public QDialog
{
    Q_OBJECT

public:
    // `hotkey`: the application's system-wide key; none reads as not available.
    explicit AboutView(GlobalHotkey* hotkey = nullptr, QWidget* parent = nullptr);

    // Opens a new sheet over `parent`, gone again once closed.
    static AboutView* present(QWidget* parent, GlobalHotkey* hotkey = nullptr);

    QPushButton* closeButton() const { return m_close; }
    QPushButton* siteLink() const { return m_site; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* hotkeyLabel() const { return m_hotkey; }
    QLabel* taglineLabel() const { return m_tagline; }

    static constexpr int sheetWidth = 420;
    static constexpr int sheetHeight = 380;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildTitleBar();
    void showHotkeyStatus();

    QPointer<GlobalHotkey> m_hotkeyState;
    QPushButton* m_close = nullptr;
    QPushButton* m_site = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_hotkey = nullptr;
    QLabel* m_tagline = nullptr;
    QWidget* m_titleBar = nullptr;
};
