#pragma once

#include "store/AppStore.h"

#include <QMetaMethod>
#include <QObject>
#include <QStringList>

#include <initializer_list>

// Writes down every `<value>Changed()` signal of the watched objects, in the
// order they come, as the value's name ("tasksByProject").
class ChangeLog : public QObject
{
    Q_OBJECT

public:
    // The store and every one of its areas.
    explicit ChangeLog(const AppStore& store)
        : ChangeLog({&store, &store.tasks(), &store.entries(), &store.trips(), &store.billing(),
                     &store.sync(), &store.account(), &store.view()})
    {}

    explicit ChangeLog(std::initializer_list<const QObject*> watched)
    {
        const QMetaMethod recorder = metaObject()->method(metaObject()->indexOfSlot("record()"));
        for (const QObject* object : watched) {
            const QMetaObject* type = object->metaObject();
            for (int i = type->methodOffset(); i < type->methodCount(); ++i) {
                const QMetaMethod method = type->method(i);
                if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0 &&
                    method.name().endsWith("Changed"))
                    connect(object, method, this, recorder);
            }
        }
    }

    QStringList names;

private slots:
    void record()
    {
        QByteArray name = sender()->metaObject()->method(senderSignalIndex()).name();
        name.chop(int(qstrlen("Changed")));
        names.append(QString::fromLatin1(name));
    }
};
