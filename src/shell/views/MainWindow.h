#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class MainView;
class MainWindowActions;
class RootLocalized;
class RootView;
class SessionFlow;

// The "Vornelo" window: the root view in the interface language under the
// menu bar, at least 1,080 by 760 points (on a screen too small for that, the
// main view scrolls below its toolbar), opened where it was last left unless
// that place is on a screen that is gone. Closing it hides it; the application
// goes on in the tray and the floating timer, and bringForward() shows it again.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(SessionFlow& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindowActions& actions() const { return *m_actions; }
    RootView* rootView() const;
    // The main view while someone is signed in.
    MainView* mainView() const;

    // Shows the window, restored from the dock if minimised, in front and active.
    void bringForward();

signals:
    void mainViewCreated(MainView* view);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void restoreFrame();
    void saveFrame();

    MainWindowActions* m_actions;
    RootLocalized* m_root;
    QTimer m_saveFrame;
    bool m_splashDone = false;
};
