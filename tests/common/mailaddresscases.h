#pragma once

#include "common/testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QStringList>

// The cases of the address rule (tests/fixtures/mailaddresses.json), one
// table for the page's fields, the settings import and the mail service.
struct MailAddressCases {
    QStringList accepted;                  // the rule takes them
    QList<QPair<QString, QString>> earlier; // the page refuses them (reason word); the import and the service keep them
    QList<QPair<QString, QString>> refused; // refused everywhere, with a word of the reason

    static MailAddressCases load()
    {
        QFile file(TestSupport::fixture(QStringLiteral("mailaddresses.json")));
        MailAddressCases cases;
        if (!file.open(QIODevice::ReadOnly))
            return cases;
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        for (const QJsonValue &address : table.value(QStringLiteral("accepted")).toArray())
            cases.accepted << address.toString();
        const auto pairs = [&table](const char *key) {
            QList<QPair<QString, QString>> list;
            for (const QJsonValue &entry : table.value(QLatin1String(key)).toArray())
                list << qMakePair(entry.toArray().at(0).toString(), entry.toArray().at(1).toString());
            return list;
        };
        cases.earlier = pairs("earlier");
        cases.refused = pairs("refused");
        return cases;
    }

    // Every address, in the table's order: accepted, earlier, refused.
    QStringList all() const
    {
        QStringList list = accepted;
        for (const auto &entry : earlier)
            list << entry.first;
        for (const auto &entry : refused)
            list << entry.first;
        return list;
    }

    QStringList kept() const
    {
        QStringList list = accepted;
        for (const auto &entry : earlier)
            list << entry.first;
        return list;
    }
};
