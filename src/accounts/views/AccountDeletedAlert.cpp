#include "accounts/views/AccountDeletedAlert.h"

#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace AccountDeletedAlert {

namespace {

// The window the alert is attached to: the window of `asker`, else the
// nearest window it was opened from that is still shown; null for an
// application-modal alert.
QWidget* host(QWidget* asker)
{
    for (QWidget* window = asker ? asker->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->isVisible() && window->objectName() != QLatin1String(objectName))
            return window;
    }
    return nullptr;
}

} // namespace

void schedule(QWidget* asker)
{
    QTimer::singleShot(delayMs, QCoreApplication::instance(),
                       [asker = QPointer<QWidget>(asker)] { show(asker); });
}

QMessageBox* show(QWidget* asker)
{
    const QString lang = Loc::currentCode();
    QWidget* parent = host(asker);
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
