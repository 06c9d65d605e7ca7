#pragma once

#include "records/Json.h"

#include <QByteArray>

// JSON written with single quotes in place of double quotes, which keeps
// test tables readable: jsonText("{'id':'t1'}").
inline QByteArray jsonText(QByteArray text)
{
    return text.replace('\'', '"');
}

inline QJsonValue json(const QByteArray& text)
{
    return Json::parse(jsonText(text));
}
