#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

// The search host of each engine, by engine tag ("infoseek", "yahoo",
// "excite", "altavista", "lycos", "hotbot", "webcrawler") and of the
// newsgroup search ("dejanews"), which also serves the single articles. A
// host may carry a port ("127.0.0.1:8080").
class EngineHosts
{
public:
    EngineHosts();

    static const QStringList& keys(); // in the order above
    static QString defaultHost(const QString& key);

    QString host(const QString& key) const;
    void setHost(const QString& key, const QString& host);

private:
    QMap<QString, QString> m_hosts;
};

} // namespace qv
