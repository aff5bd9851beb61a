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
using Kind = UpdateCheckOutcome::Kind;
using Response = HttpTestServer::Response;

namespace {

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    UpdaterConfig config(const QString &path = QStringLiteral("/appcast.xml")) const {
        UpdaterConfig config;
        config.feedUrl = server.url(path);
        config.currentVersion = QStringLiteral("1.9");
        config.publicKey = keys.publicKey;
        return config;
    }

    UpdateCheckOutcome check(const UpdaterConfig &config) {
        Updater updater(config, &settings);
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        return waitForOutcome(finished);
    }

    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    SigningKeys keys;
    HttpTestServer server;
};

TEST_F(UpdaterTest, NoNewerReleaseIsUpToDate) {
    serveSignedFeed(server, QStringLiteral("/appcast.xml"),
                    appcast({{QStringLiteral("1.2"), QStringLiteral("1.2")},
                             {QStringLiteral("1.9.0"), QStringLiteral("1.9")}}),
                    keys);
    const UpdateCheckOutcome outcome = check(config());
    EXPECT_EQ(outcome.kind, Kind::upToDate) << outcome.errorText.toStdString();
    EXPECT_TRUE(outcome.userInitiated);
    EXPECT_EQ(server.requests(),
              (QStringList{QStringLiteral("/appcast.xml"), QStringLiteral("/appcast.xml.sig")}));
}

TEST_F(UpdaterTest, NewestReleaseIsFoundByVersionNotByFeedOrder) {
    serveSignedFeed(server, QStringLiteral("/appcast.xml"),
                    appcast({{QStringLiteral("1.9"), QStringLiteral("1.9")},
                             {QStringLiteral("1.10"), QStringLiteral("1.10 (Summer)")},
                             {QStringLiteral("1.2"), QStringLiteral("1.2")}}),
                    keys);
    const UpdateCheckOutcome outcome = check(config());
    ASSERT_EQ(outcome.kind, Kind::updateAvailable) << outcome.errorText.toStdString();
    EXPECT_EQ(outcome.update.version, QStringLiteral("1.10"));
    EXPECT_EQ(outcome.update.shortVersionString, QStringLiteral("1.10 (Summer)"));
    EXPECT_EQ(outcome.update.releaseNotesLink, QUrl(QStringLiteral("https://glyphon.app/notes/1.10.html")));
    EXPECT_EQ(outcome.update.downloadUrl, QUrl(QStringLiteral("https://downloads.glyphon.app/glyphon.deb")));
    EXPECT_EQ(outcome.update.length, 123456);
    EXPECT_EQ(outcome.update.edSignature, QStringLiteral("c2lnbmF0dXJl"));
}

TEST_F(UpdaterTest, SkippedVersionStaysSkippedUntilANewerOneAppears) {
    const QString path = QStringLiteral("/appcast.xml");
    serveSignedFeed(server, path, appcast({{QStringLiteral("2.0"), QStringLiteral("2.0")}}), keys);
    Updater updater(config(), &settings);
    updater.skipVersion(QStringLiteral("2.0"));
    QSignalSpy finished(&updater, &Updater::checkFinished);

    updater.checkForUpdates();
    const UpdateCheckOutcome skipped = waitForOutcome(finished);
    EXPECT_EQ(skipped.kind, Kind::skippedVersion) << skipped.errorText.toStdString();
    EXPECT_EQ(skipped.update.version, QStringLiteral("2.0"));

    // The skip is kept in the settings, so a fresh updater (the next launch) honours it too.
    EXPECT_EQ(settings.value(updateSettings::skippedVersion).toString(), QStringLiteral("2.0"));

    serveSignedFeed(server, path, appcast({{QStringLiteral("2.0.1"), QStringLiteral("2.0.1")}}), keys);
    finished.clear();
    updater.checkForUpdates();
    const UpdateCheckOutcome newer = waitForOutcome(finished);
    EXPECT_EQ(newer.kind, Kind::updateAvailable);
    EXPECT_EQ(newer.update.version, QStringLiteral("2.0.1"));
}

TEST_F(UpdaterTest, MalformedFeedIsReportedAsUnreadable) {
    serveSignedFeed(server, QStringLiteral("/appcast.xml"),
                    "<rss><channel><item><sparkle:version>2.0</item></channel>", keys);
    const UpdateCheckOutcome outcome = check(config());
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_TRUE(outcome.errorText.startsWith(QStringLiteral("The update feed could not be read: ")))
        << outcome.errorText.toStdString();
}

TEST_F(UpdaterTest, FeedSignedByAnotherKeyIsRejected) {
    const SigningKeys stranger;
    serveSignedFeed(server, QStringLiteral("/appcast.xml"), appcast({{QStringLiteral("9.0"), {}}}), stranger);
    const UpdateCheckOutcome outcome = check(config());
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.errorText,
              QStringLiteral("The update feed's signature is not valid, so the feed cannot be trusted."));
}

TEST_F(UpdaterTest, FeedChangedAfterSigningIsRejected) {
    const QByteArray signedFeed = appcast({{QStringLiteral("1.0"), {}}});
    server.route(QStringLiteral("/appcast.xml"), Response::ok(appcast({{QStringLiteral("9.0"), {}}})));
    server.route(QStringLiteral("/appcast.xml.sig"), Response::ok(keys.sign(signedFeed)));
    EXPECT_EQ(check(config()).kind, Kind::error);
}

TEST_F(UpdaterTest, SignatureThatIsNotBase64OfSixtyFourBytesIsRejected) {
    const QByteArray feed = appcast({{QStringLiteral("9.0"), {}}});
    server.route(QStringLiteral("/appcast.xml"), Response::ok(feed));
    server.route(QStringLiteral("/appcast.xml.sig"), Response::ok(keys.sign(feed).left(40) + '\n'));
    const UpdateCheckOutcome outcome = check(config());
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_TRUE(outcome.errorText.contains(QStringLiteral("signature is not valid")));
}

TEST_F(UpdaterTest, UnsignedFeedIsRejected) {
    server.route(QStringLiteral("/appcast.xml"), Response::ok(appcast({{QStringLiteral("9.0"), {}}})));
    const UpdateCheckOutcome outcome = check(config());
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.errorText, QStringLiteral("The update feed is not signed, so it cannot be trusted."));
}

TEST_F(UpdaterTest, ServerErrorIsReportedWithItsStatus) {
    server.route(QStringLiteral("/appcast.xml"), Response::withStatus(500, "broken"));
    const UpdateCheckOutcome outcome = check(config());
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.errorText,
              QStringLiteral("The update feed could not be downloaded: the server answered "
                             "with HTTP status 500."));
}

TEST_F(UpdaterTest, OversizeFeedIsRefusedAtTheDefaultCap) {
    // One byte more than the documented 1 MiB limit, announced by Content-Length.
    const QByteArray feed = appcast({}) + QByteArray(1024 * 1024 + 1 - appcast({}).size(), ' ');
    serveSignedFeed(server, QStringLiteral("/appcast.xml"), feed, keys);
    UpdaterConfig settingsOfBuild = config();
    ASSERT_EQ(settingsOfBuild.maxFeedBytes, 1024 * 1024);
    const UpdateCheckOutcome outcome = check(settingsOfBuild);
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.errorText,
              QStringLiteral("The update feed could not be downloaded: the answer is larger than 1024 KiB."));
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("/appcast.xml")});
}

TEST_F(UpdaterTest, OversizeFeedWithoutLengthIsCutOffWhileStreaming) {
    const QByteArray feed = appcast({}) + QByteArray(8192, ' ');
    Response unannounced = Response::ok(feed);
    unannounced.sendLength = false;
    server.route(QStringLiteral("/appcast.xml"), unannounced);
    server.route(QStringLiteral("/appcast.xml.sig"), Response::ok(keys.sign(feed)));
    UpdaterConfig small = config();
    small.maxFeedBytes = 4096;
    const UpdateCheckOutcome outcome = check(small);
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_TRUE(outcome.errorText.contains(QStringLiteral("larger than 4 KiB")))
        << outcome.errorText.toStdString();
}

TEST_F(UpdaterTest, FeedAtExactlyTheCapIsAccepted) {
    const QByteArray head = appcast({{QStringLiteral("1.0"), {}}});
    const QByteArray feed = head + QByteArray(4096 - head.size(), ' ');
    serveSignedFeed(server, QStringLiteral("/appcast.xml"), feed, keys);
    UpdaterConfig small = config();
    small.maxFeedBytes = 4096;
    EXPECT_EQ(check(small).kind, Kind::upToDate);
}

TEST_F(UpdaterTest, ServerThatNeverAnswersTimesOut) {
    Response silence;
    silence.hang = true;
    server.route(QStringLiteral("/appcast.xml"), silence);
    UpdaterConfig impatient = config();
    impatient.timeout = std::chrono::milliseconds(300);
    const UpdateCheckOutcome outcome = check(impatient);
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.errorText,
              QStringLiteral("The update feed could not be downloaded: no complete answer within 300 ms."));
}

TEST_F(UpdaterTest, RedirectToPlainHttpElsewhereIsRefused) {
    server.route(QStringLiteral("/appcast.xml"),
                 Response::redirect(302, "http://updates.glyphon.app/appcast.xml"));
    const UpdateCheckOutcome outcome = check(config());
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.errorText, QStringLiteral("The update feed could not be downloaded: a redirect to "
                                                "http://updates.glyphon.app/appcast.xml was refused."));
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("/appcast.xml")});
}

TEST_F(UpdaterTest, RedirectWithinAllowedAddressesIsFollowed) {
    const QByteArray feed = appcast({{QStringLiteral("3.0"), {}}});
    server.route(QStringLiteral("/old.xml"),
                 Response::redirect(301, server.url(QStringLiteral("/appcast.xml")).toEncoded()));
    server.route(QStringLiteral("/appcast.xml"), Response::ok(feed));
    // The signature belongs to the configured address, so a redirect cannot swap it for another.
    server.route(QStringLiteral("/old.xml.sig"), Response::ok(keys.sign(feed)));
    const UpdateCheckOutcome outcome = check(config(QStringLiteral("/old.xml")));
    EXPECT_EQ(outcome.kind, Kind::updateAvailable) << outcome.errorText.toStdString();
}

TEST_F(UpdaterTest, PlainHttpFeedOffLoopbackIsRefusedWithoutFetching) {
    UpdaterConfig remote = config();
    remote.feedUrl = QUrl(QStringLiteral("http://updates.glyphon.app/appcast.xml"));
    const UpdateCheckOutcome outcome = check(remote);
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.errorText,
              QStringLiteral("The update feed address http://updates.glyphon.app/appcast.xml "
                             "is not allowed: feeds are fetched over https only."));
}

TEST(FeedAddressRules, HttpsEverywhereAndPlainHttpOnlyOnLoopbackLiterals) {
    const struct {
        const char *url;
        bool allowed;
    } cases[] = {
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
    for (const auto &c : cases)
        EXPECT_EQ(isAllowedFeedUrl(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST(FeedAddressRules, RedirectsNeverDowngradeFromHttps) {
    const QUrl https(QStringLiteral("https://updates.glyphon.app/appcast.xml"));
    const QUrl loopback(QStringLiteral("http://127.0.0.1/appcast.xml"));
    EXPECT_TRUE(isAllowedRedirect(https, QUrl(QStringLiteral("https://cdn.glyphon.app/appcast.xml"))));
    EXPECT_FALSE(isAllowedRedirect(https, loopback));
    EXPECT_TRUE(isAllowedRedirect(loopback, QUrl(QStringLiteral("http://127.0.0.1/other.xml"))));
    EXPECT_FALSE(isAllowedRedirect(loopback, QUrl(QStringLiteral("http://updates.glyphon.app/appcast.xml"))));
}

TEST(FeedAddressRules, SignatureLivesBesideTheFeed) {
    EXPECT_EQ(signatureUrl(QUrl(QStringLiteral("https://glyphon.app/appcast.xml?channel=beta"))),
              QUrl(QStringLiteral("https://glyphon.app/appcast.xml.sig?channel=beta")));
}

TEST(BuiltInKey, IsAValidPublicKey) {
    EXPECT_EQ(builtInFeedPublicKey().size(), 32);
}

TEST_F(UpdaterTest, SubscriptionDeliversCurrentValueThenEveryChange) {
    serveSignedFeed(server, QStringLiteral("/appcast.xml"), appcast({}), keys);
    Updater updater(config(), &settings);
    QObject context;
    QList<bool> delivered;
    updater.subscribeCanCheckForUpdates(&context, [&](bool canCheck) { delivered << canCheck; });
    ASSERT_EQ(delivered, QList<bool>{true});

    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_EQ(delivered, (QList<bool>{true, false}));
    // A second request while the first runs is ignored: one outcome, one fetch of each file.
    updater.checkForUpdates();
    waitForOutcome(finished);
    EXPECT_EQ(delivered, (QList<bool>{true, false, true}));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(UpdaterTest, SubscriptionEndsWithItsContext) {
    serveSignedFeed(server, QStringLiteral("/appcast.xml"), appcast({}), keys);
    Updater updater(config(), &settings);
    int deliveries = 0;
    {
        QObject context;
        updater.subscribeCanCheckForUpdates(&context, [&](bool) { ++deliveries; });
    }
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    waitForOutcome(finished);
    EXPECT_EQ(deliveries, 1);
}

TEST_F(UpdaterTest, WithoutFeedAddressNothingCanBeCheckedOrFetched) {
    UpdaterConfig none = config();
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

TEST_F(UpdaterTest, BackgroundCheckIsMarkedAsNotAskedFor) {
    serveSignedFeed(server, QStringLiteral("/appcast.xml"), appcast({{QStringLiteral("2.0"), {}}}), keys);
    Updater updater(config(), &settings);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdatesInBackground();
    const UpdateCheckOutcome outcome = waitForOutcome(finished);
    EXPECT_EQ(outcome.kind, Kind::updateAvailable);
    EXPECT_FALSE(outcome.userInitiated);
}

} // namespace
