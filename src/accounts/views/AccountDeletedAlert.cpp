#include "accounts/views/AccountDeletedAlert.h"

#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace AccountDeletedAlert {

namespace {

// The window the alert is attached to, or null for an application-modal alert.
QWidget* host()
{
    QWidget* firstVisible = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip || window->objectName() == QLatin1String(objectName))
            continue;
        if (qobject_cast<QMainWindow*>(window))
            return window;
        if (!firstVisible)
            firstVisible = window;
    }
    return firstVisible;
}

} // namespace

void schedule()
{
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [] { show(); });
}

QMessageBox* show()
{
    const QString lang = Loc::currentCode();
    QWidget* parent = host();
    auto* alert = new QMessageBox(QMessageBox::Information, consentText(u"accountDeletedTitle"_s, lang),
                                  consentText(u"accountDeletedTitle"_s, lang), QMessageBox::Ok, parent);
    alert->setObjectName(QLatin1String(objectName));
    alert->setInformativeText(consentText(u"accountDeletedBody"_s, lang));
    alert->setAccessibleName(consentText(u"accountDeletedTitle"_s, lang));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    alert->open();
    return alert;
}

} // namespace AccountDeletedAlert
