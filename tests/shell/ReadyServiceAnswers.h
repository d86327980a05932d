#pragma once

#include <QByteArray>

namespace qv::test {

// Answers in the formats the services document, each holding two result
// addresses and what the format adds around them (a comments link, a
// result without address).
inline const QByteArray HnrssFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:atom="http://www.w3.org/2005/Atom">
<channel><title>Hacker News: Newest: "acme"</title><link>https://news.ycombinator.com/newest</link>
<description>Hacker News RSS</description>
<item><title>Acme ships widgets</title><description><![CDATA[<p>Article URL: https://a.test/acme</p>]]></description>
<pubDate>Fri, 01 Jan 2027 10:00:00 +0000</pubDate><link>https://a.test/acme</link>
<dc:creator>pat</dc:creator><comments>https://news.ycombinator.com/item?id=1</comments>
<guid isPermaLink="false">https://news.ycombinator.com/item?id=1</guid></item>
<item><title>Ask HN: Acme?</title><link>https://b.test/acme-review</link>
<comments>https://news.ycombinator.com/item?id=2</comments></item>
</channel></rss>)";

// The middle hit has a null url and must give no link, so three hits make two links; nbHits counts
// the hits.
inline const QByteArray AlgoliaJson = R"({"hits":[
{"created_at":"2027-01-01T10:00:00.000Z","title":"Acme ships widgets","url":"https://a.test/acme",
 "author":"pat","points":3,"num_comments":0,"objectID":"1","_tags":["story","author_pat","story_1"]},
{"created_at":"2027-01-01T09:00:00.000Z","title":"Ask HN: Acme?","url":null,"objectID":"2"},
{"created_at":"2027-01-01T08:00:00.000Z","title":"Acme review","url":"https://b.test/acme-review","objectID":"3"}
],"nbHits":3,"page":0,"nbPages":1,"hitsPerPage":20,"query":"acme","params":"query=acme&tags=story"})";

// The second article also has a url_mobile on another host; reading it as a result would give a
// third link.
inline const QByteArray GdeltJson = R"({"articles": [
{"url": "https://a.test/acme", "url_mobile": "", "title": "Acme ships widgets", "seendate": "20270101T100000Z",
 "socialimage": "", "domain": "a.test", "language": "English", "sourcecountry": "United States"},
{"url": "https://b.test/acme-review", "url_mobile": "https://m.b.test/acme-review", "title": "Acme review",
 "seendate": "20270101T090000Z", "socialimage": "", "domain": "b.test", "language": "English",
 "sourcecountry": "Ireland"}
]})";

// number_of_results is 0 although two results follow, so the count has to come from the list.
// parsed_url and pretty_url repeat the first address and must not add links, and the second result
// lacks several fields of the first.
inline const QByteArray SearxJson = R"({"query": "acme", "number_of_results": 0, "results": [
{"url": "https://a.test/acme", "title": "Acme ships widgets", "content": "...", "engine": "duckduckgo",
 "parsed_url": ["https", "a.test", "/acme", "", "", ""], "engines": ["duckduckgo"], "positions": [1],
 "score": 1.0, "category": "general", "pretty_url": "https://a.test/acme"},
{"url": "https://b.test/acme-review", "title": "Acme review", "engine": "wikipedia", "score": 0.5}
], "answers": [], "corrections": [], "infoboxes": [], "suggestions": [], "unresponsive_engines": []})";

} // namespace qv::test
