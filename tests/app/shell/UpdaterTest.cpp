#include "Updater.h"
#include "FeedSecurity.h"
#include "FeedTestSupport.h"
#include "HttpTestServer.h"
#include "UpdateSettings.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glyphon;
using namespace glyphon::test;
using namespace Qt::Literals::StringLiterals;
using Kind = UpdateCheckOutcome::Kind;
using Response = HttpTestServer::Response;

namespace {

const QString feedPath = u"/appcast.xml"_s;

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    UpdaterConfig config(const HttpTestServer &from, const QString &path = feedPath) const {
        UpdaterConfig config;
        config.feedUrl = from.url(path);
        config.currentVersion = u"1.9"_s;
        config.publicKey = keys.publicKey;
        return config;
    }

    UpdateCheckOutcome check(const UpdaterConfig &config) {
        Updater updater(config, &settings);
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        return waitForOutcome(finished);
    }

    void serve(const QList<FeedItem> &items) { serveSignedFeed(server, feedPath, appcast(items), keys); }

    QTemporaryDir dir;
    QSettings settings{dir.filePath(u"settings.ini"_s), QSettings::IniFormat};
    SigningKeys keys;
    HttpTestServer server;
};

TEST_F(UpdaterTest, NoNewerReleaseIsUpToDate) {
    serve({{u"1.2"_s, {}}, {u"1.9.0"_s, {}}});
    const UpdateCheckOutcome outcome = check(config(server));
    EXPECT_EQ(outcome.kind, Kind::UpToDate) << outcome.errorText.toStdString();
    EXPECT_TRUE(outcome.userInitiated);
    EXPECT_EQ(server.requests(), (QStringList{feedPath, feedPath + u".sig"_s}));
}

TEST_F(UpdaterTest, NewestReleaseIsFoundByVersionNotByFeedOrder) {
    serve({{u"1.9"_s, {}}, {u"1.10"_s, u"1.10 (Summer)"_s}, {u"1.2"_s, {}}});
    const UpdateCheckOutcome outcome = check(config(server));
    ASSERT_EQ(outcome.kind, Kind::UpdateAvailable) << outcome.errorText.toStdString();
    EXPECT_EQ(outcome.update.version, u"1.10"_s);
    EXPECT_EQ(outcome.update.shortVersionString, u"1.10 (Summer)"_s);
    EXPECT_EQ(outcome.update.releaseNotesLink, QUrl(u"https://glyphon.app/notes/1.10.html"_s));
    EXPECT_EQ(outcome.update.downloadUrl, QUrl(u"https://downloads.glyphon.app/glyphon.deb"_s));
    EXPECT_EQ(outcome.update.length, 123456);
    EXPECT_EQ(outcome.update.edSignature, u"c2lnbmF0dXJl"_s);
}

TEST_F(UpdaterTest, SkippedVersionStaysSkippedUntilANewerOneAppears) {
    serve({{u"2.0"_s, {}}});
    Updater updater(config(server), &settings);
    updater.skipVersion(u"2.0"_s);
    EXPECT_EQ(settings.value(updateSettings::skippedVersion).toString(), u"2.0"_s);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    const UpdateCheckOutcome skipped = waitForOutcome(finished);
    EXPECT_EQ(skipped.kind, Kind::SkippedVersion) << skipped.errorText.toStdString();
    EXPECT_EQ(skipped.update.version, u"2.0"_s);

    serve({{u"2.0.1"_s, {}}});
    finished.clear();
    updater.checkForUpdates();
    EXPECT_EQ(waitForOutcome(finished).kind, Kind::UpdateAvailable);
}

// Every way a check can fail, each against a fresh server, with the sentence people are shown.
TEST_F(UpdaterTest, FeedsThatCannotBeFetchedOrTrustedAreReportedClearly) {
    using Arrange = std::function<void(HttpTestServer &, UpdaterConfig &)>;
    const QByteArray feed = appcast({{u"9.0"_s, {}}});
    const QByteArray atCapPlusOne = feed + QByteArray(1024 * 1024 + 1 - feed.size(), ' ');
    const SigningKeys stranger;
    const QString fetchFailed = u"The update feed could not be downloaded: "_s;
    const QString invalid = u"The update feed's signature is not valid, so the feed cannot be trusted."_s;
    const struct {
        const char *name;
        Arrange arrange;
        QString error; // the start of the message
        int requests;  // how many files were asked for, or -1
    } cases[] = {
        {"malformed XML",
         [&](auto &s, auto &) { serveSignedFeed(s, feedPath, "<rss><channel><item></channel>", keys); },
         u"The update feed could not be read: "_s, 2},
        {"signed by another key", [&](auto &s, auto &) { serveSignedFeed(s, feedPath, feed, stranger); },
         invalid, 2},
        {"changed after signing",
         [&](auto &s, auto &) {
             s.route(feedPath, Response::ok(feed));
             s.route(feedPath + u".sig"_s, Response::ok(keys.sign(appcast({}))));
         },
         invalid, 2},
        {"signature cut short",
         [&](auto &s, auto &) {
             s.route(feedPath, Response::ok(feed));
             s.route(feedPath + u".sig"_s, Response::ok(keys.sign(feed).left(40)));
         },
         invalid, 2},
        {"unsigned", [&](auto &s, auto &) { s.route(feedPath, Response::ok(feed)); },
         u"The update feed is not signed, so it cannot be trusted."_s, 2},
        {"server error", [&](auto &s, auto &) { s.route(feedPath, Response::withStatus(500, "broken")); },
         fetchFailed + u"the server answered with HTTP status 500."_s, 1},
        {"one byte over the default 1 MiB cap",
         [&](auto &s, auto &c) {
             ASSERT_EQ(c.maxFeedBytes, 1024 * 1024);
             serveSignedFeed(s, feedPath, atCapPlusOne, keys);
         },
         fetchFailed + u"the answer is larger than 1024 KiB."_s, 1},
        {"oversize without a length",
         [&](auto &s, auto &c) {
             Response unannounced = Response::ok(feed + QByteArray(8192, ' '));
             unannounced.sendLength = false;
             s.route(feedPath, unannounced);
             c.maxFeedBytes = 4096;
         },
         fetchFailed + u"the answer is larger than 4 KiB."_s, 1},
        {"no answer",
         [&](auto &s, auto &c) {
             Response silence;
             silence.hang = true;
             s.route(feedPath, silence);
             c.timeout = std::chrono::milliseconds(300);
         },
         fetchFailed + u"no complete answer within 300 ms."_s, 1},
        {"redirect to plain http elsewhere",
         [&](auto &s, auto &) {
             s.route(feedPath, Response::redirect(302, "http://updates.glyphon.app/appcast.xml"));
         },
         fetchFailed + u"a redirect to http://updates.glyphon.app/appcast.xml was refused."_s, 1},
        {"plain http off loopback",
         [&](auto &, auto &c) { c.feedUrl = QUrl(u"http://updates.glyphon.app/appcast.xml"_s); },
         u"The update feed address http://updates.glyphon.app/appcast.xml is not allowed: feeds are fetched "
         u"over https only."_s,
         -1},
    };
    for (const auto &c : cases) {
        HttpTestServer fresh;
        UpdaterConfig settingsOfCase = config(fresh);
        c.arrange(fresh, settingsOfCase);
        const UpdateCheckOutcome outcome = check(settingsOfCase);
        EXPECT_EQ(outcome.kind, Kind::Error) << c.name;
        EXPECT_TRUE(outcome.errorText.startsWith(c.error))
            << c.name << ": " << outcome.errorText.toStdString();
        if (c.requests >= 0) {
            EXPECT_EQ(fresh.requests().size(), c.requests) << c.name;
        }
    }
}

TEST_F(UpdaterTest, FeedAtExactlyTheCapIsAccepted) {
    const QByteArray head = appcast({{u"1.0"_s, {}}});
    serveSignedFeed(server, feedPath, head + QByteArray(4096 - head.size(), ' '), keys);
    UpdaterConfig small = config(server);
    small.maxFeedBytes = 4096;
    EXPECT_EQ(check(small).kind, Kind::UpToDate);
}

TEST_F(UpdaterTest, RedirectWithinAllowedAddressesIsFollowed) {
    const QByteArray feed = appcast({{u"3.0"_s, {}}});
    server.route(u"/old.xml"_s, Response::redirect(301, server.url(feedPath).toEncoded()));
    server.route(feedPath, Response::ok(feed));
    // The signature belongs to the configured address, so a redirect cannot swap it for another.
    server.route(u"/old.xml.sig"_s, Response::ok(keys.sign(feed)));
    const UpdateCheckOutcome outcome = check(config(server, u"/old.xml"_s));
    EXPECT_EQ(outcome.kind, Kind::UpdateAvailable) << outcome.errorText.toStdString();
}

TEST(FeedAddressRules, HttpsEverywhereAndPlainHttpOnlyOnLoopbackLiterals) {
    const std::pair<const char *, bool> cases[] = {
        {"https://updates.glyphon.app/appcast.xml", true},
        {"http://127.0.0.1:8080/appcast.xml", true},
        {"http://[::1]/appcast.xml", true},
        {"http://updates.glyphon.app/appcast.xml", false},
        {"http://localhost/appcast.xml", false}, // a name, which the resolver could send anywhere
        {"http://10.0.0.1/appcast.xml", false},
        {"ftp://updates.glyphon.app/appcast.xml", false},
        {"file:///tmp/appcast.xml", false},
        {"https://user:secret@updates.glyphon.app/appcast.xml", false},
        {"https:///appcast.xml", false},
        {"", false},
    };
    for (const auto &[url, allowed] : cases)
        EXPECT_EQ(isAllowedFeedUrl(QUrl(QString::fromLatin1(url))), allowed) << url;

    const QUrl https(u"https://updates.glyphon.app/appcast.xml"_s);
    const QUrl loopback(u"http://127.0.0.1/appcast.xml"_s);
    EXPECT_TRUE(isAllowedRedirect(https, QUrl(u"https://cdn.glyphon.app/appcast.xml"_s)));
    EXPECT_FALSE(isAllowedRedirect(https, loopback));
    EXPECT_TRUE(isAllowedRedirect(loopback, QUrl(u"http://127.0.0.1/other.xml"_s)));
    EXPECT_FALSE(isAllowedRedirect(loopback, QUrl(u"http://updates.glyphon.app/appcast.xml"_s)));
    EXPECT_EQ(signatureUrl(QUrl(u"https://glyphon.app/appcast.xml?channel=beta"_s)),
              QUrl(u"https://glyphon.app/appcast.xml.sig?channel=beta"_s));
    EXPECT_EQ(builtInFeedPublicKey().size(), 32);
}

TEST_F(UpdaterTest, SubscriptionDeliversCurrentValueThenEveryChangeWhileItsContextLives) {
    serve({{u"2.0"_s, {}}});
    Updater updater(config(server), &settings);
    auto context = std::make_unique<QObject>();
    QList<bool> delivered;
    updater.subscribeCanCheckForUpdates(context.get(), [&](bool canCheck) { delivered << canCheck; });
    ASSERT_EQ(delivered, QList<bool>{true});

    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdatesInBackground();
    EXPECT_EQ(delivered, (QList<bool>{true, false}));
    updater.checkForUpdates(); // ignored while the first runs: one outcome, one fetch of each file
    const UpdateCheckOutcome outcome = waitForOutcome(finished);
    EXPECT_FALSE(outcome.userInitiated);
    EXPECT_EQ(delivered, (QList<bool>{true, false, true}));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(server.requests().size(), 2);

    context.reset();
    finished.clear();
    updater.checkForUpdates();
    waitForOutcome(finished);
    EXPECT_EQ(delivered.size(), 3);
}

TEST_F(UpdaterTest, WithoutFeedAddressNothingCanBeCheckedOrFetched) {
    UpdaterConfig none = config(server);
    none.feedUrl = QUrl();
    Updater updater(none, &settings);
    QList<bool> delivered;
    updater.subscribeCanCheckForUpdates(&updater, [&](bool canCheck) { delivered << canCheck; });
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    updater.checkForUpdatesInBackground();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QList<bool>{false});
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
