// The Lumbra client: its credentials file, the request of each item as a
// local HTTP server receives it, and how a list or a clip is sent.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/app_state_fixture.h"
#include "clipboard/clip.h"
#include "clipboard/clip_history.h"
#include "clipboard/lumbra.h"
#include "clipboard/lumbra_texts.h"
#include "platform/file_dates.h"
#include "platform/sim/sim_platform.h"
#include "support/http_server.h"
#include "support/log_lines.h"

using namespace ordivo;

namespace {

using Item = Lumbra::Item;

const QString kNoCredentials = QStringLiteral(
    "Falta la credencial de Lumbra en este equipo (desktop/configurar.sh de Lumbra).");

struct LumbraTest : ::testing::Test {
    sim::SimPlatform platform;
    test::HttpServer server;
    QTemporaryDir files;

    void SetUp() override { writeCredentials(server.base()); }

    void writeCredentials(const QString& url) {
        writeFile(Lumbra::credentialsPath(),
                  QStringLiteral("LUMBRA_URL=%1\nLUMBRA_ANON=anon-key\nLUMBRA_TOKEN=tok-123\n")
                      .arg(url)
                      .toUtf8());
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString file(const QString& name, qsizetype size) {
        const QString path = files.filePath(name);
        writeFile(path, QByteArray(size, 'x'));
        return path;
    }
    // Sends through the background path and waits for the outcome.
    Lumbra::Outcome send(const QList<Item>& items, double timeout = Lumbra::defaultTimeout) {
        std::optional<Lumbra::Outcome> outcome;
        Lumbra::send(
            items, [&](Lumbra::Outcome o) { outcome = std::move(o); }, timeout);
        platform.clock().runPending();
        EXPECT_TRUE(outcome.has_value()) << "no outcome came back";
        return outcome.value_or(QStringLiteral("-"));
    }
};

}  // namespace

TEST(LumbraParse, CredentialsFile) {
    using C = Lumbra::Config;
    const auto c = [](const char* url, const char* anon = "a", const char* token = "t") {
        return std::optional<C>(
            C{QString::fromUtf8(url), QString::fromUtf8(anon), QString::fromUtf8(token)});
    };
    const char* rest = "\nLUMBRA_ANON=a\nLUMBRA_TOKEN=t";
    const auto with = [rest](const char* first) {
        return QString::fromUtf8(first) + QString::fromUtf8(rest);
    };
    struct Case {
        const char* why;
        QString text;
        std::optional<C> expected;
    } cases[] = {
        {"plain", with("LUMBRA_URL=https://l.es"), c("https://l.es")},
        {"quotes of both kinds, unpaired, blanks inside kept",
         QStringLiteral("LUMBRA_URL=\"https://l.es'\nLUMBRA_ANON= ' a b ' \nLUMBRA_TOKEN='t\""),
         c("https://l.es", " a b ")},
        {"one trailing slash goes", with("LUMBRA_URL=https://l.es/"), c("https://l.es")},
        {"of two, one stays", with("LUMBRA_URL=https://l.es//"), c("https://l.es/")},
        {"a comment is no key", with("# LUMBRA_URL=https://x\nLUMBRA_URL=https://l.es"),
         c("https://l.es")},
        {"export is part of the key", with("export LUMBRA_URL=https://l.es"), std::nullopt},
        {"the later key wins", with("LUMBRA_URL=https://a\nLUMBRA_URL=https://b"), c("https://b")},
        {"nothing after = replaces nothing", with("LUMBRA_URL=https://a\r\nLUMBRA_URL="),
         c("https://a")},
        {"blanks after = empty the value", with("LUMBRA_URL=https://a\nLUMBRA_URL=  "),
         std::nullopt},
        {"leading = skipped, later = kept, tabs and odd line breaks",
         QStringLiteral("==LUMBRA_URL\t=\thttps://l.es?a=b\u2028LUMBRA_ANON=a\u0085LUMBRA_TOKEN=t"),
         c("https://l.es?a=b")},
        {"a key missing", QStringLiteral("LUMBRA_URL=https://l.es\nLUMBRA_ANON=a"), std::nullopt},
        {"an empty value", with("LUMBRA_URL=\"\""), std::nullopt},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Lumbra::parse(k.text), k.expected) << k.why;
    }
}

TEST(LumbraParse, FileNameHeaders) {
    struct Case {
        QString name;
        QByteArray plain, encoded;
    } cases[] = {
        {QStringLiteral("Año 1.pdf"), "A_o 1.pdf", "A%C3%B1o%201.pdf"},
        {QStringLiteral("An\u0303o.txt"), "An_o.txt", "An%CC%83o.txt"},
        {QStringLiteral("a-b._~+&.😀"), "a-b._~+&._", "a-b._~%2B%26.%F0%9F%98%80"},
        {QStringLiteral("a\r\nb\tc\x7f.txt"), "a__b_c_.txt", "a%0D%0Ab%09c%7F.txt"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Lumbra::plainName(k.name), k.plain) << k.name.toStdString();
        EXPECT_EQ(Lumbra::encodedName(k.name), k.encoded) << k.name.toStdString();
    }
}

TEST_F(LumbraTest, EachKindArrivesAsItsRequest) {
    const Item pdf = Item::file(QStringLiteral("Año 1.pdf"), QStringLiteral("application/pdf"),
                                QByteArray("%PDF\0\xff", 6));
    EXPECT_EQ(send({Item::link(QStringLiteral("https://ejemplo.es/a b")),
                    Item::text(QStringLiteral("hola ñ")), pdf}),
              std::nullopt);
    ASSERT_EQ(server.requests.size(), 3);

    const auto& link = server.requests[0];
    EXPECT_EQ(link.method, "POST");
    EXPECT_EQ(link.path, "/rest/v1/rpc/capture_tab");
    EXPECT_EQ(link.headers.value("apikey"), "anon-key");
    EXPECT_EQ(link.headers.value("authorization"), "Bearer anon-key");
    EXPECT_EQ(link.headers.value("content-type"), "application/json");
    EXPECT_EQ(link.body, R"({"p_token":"tok-123","p_url":"https://ejemplo.es/a b"})");

    const auto& text = server.requests[1];
    EXPECT_EQ(text.path, "/functions/v1/lumbra-upload");
    EXPECT_EQ(text.headers.value("authorization"), "Bearer tok-123");
    EXPECT_EQ(text.headers.value("x-item-type"), "text");
    EXPECT_EQ(text.headers.value("content-type"), "text/plain; charset=utf-8");
    EXPECT_FALSE(text.headers.contains("apikey"));
    EXPECT_EQ(text.body, QStringLiteral("hola ñ").toUtf8());

    const auto& file = server.requests[2];
    EXPECT_EQ(file.path, "/functions/v1/lumbra-upload");
    EXPECT_EQ(file.headers.value("authorization"), "Bearer tok-123");
    EXPECT_EQ(file.headers.value("x-file-name"), "A_o 1.pdf");
    EXPECT_EQ(file.headers.value("x-file-name-encoded"), "A%C3%B1o%201.pdf");
    EXPECT_EQ(file.headers.value("content-type"), "application/pdf");
    EXPECT_FALSE(file.headers.contains("x-item-type"));
    EXPECT_EQ(file.body, pdf.data);
}

// A line break in a file's name stays inside its header.
TEST_F(LumbraTest, AFileNameAddsNoHeaderLines) {
    const Item file = Item::file(QStringLiteral("informe\r\nx-inyectada: si.pdf"),
                                 QStringLiteral("application/pdf"), QByteArray("%PDF"));
    EXPECT_EQ(send({file}), std::nullopt);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(server.requests[0].headers.contains("x-inyectada"));
    EXPECT_EQ(server.requests[0].headers.value("x-file-name"), "informe__x-inyectada: si.pdf");
    EXPECT_EQ(server.requests[0].body, "%PDF");
}

// Qt's HTTP stack sends "//" in a path as one "/"; the request keeps both.
TEST(LumbraRequest, PathsFollowABaseThatKeptOneSlash) {
    const std::optional<Lumbra::Config> config =
        Lumbra::parse(QStringLiteral("LUMBRA_URL=https://l.es//\nLUMBRA_ANON=a\nLUMBRA_TOKEN=t"));
    ASSERT_TRUE(config);
    const Lumbra::Request r = Lumbra::request(Item::link(QStringLiteral("x")), *config);
    EXPECT_EQ(r.url.toString(), QStringLiteral("https://l.es//rest/v1/rpc/capture_tab"));
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.timeout, 60);
}

TEST_F(LumbraTest, ARefusalStopsTheList) {
    // 300 bytes whose 200th cuts a two-byte letter in half.
    QByteArray body = QByteArray(199, 'e') + QStringLiteral("ñ").toUtf8() + QByteArray(99, 'z');
    server.answers = {{201, {}}, {401, body}};
    const Lumbra::Outcome failure =
        send({Item::text(QStringLiteral("1")), Item::text(QStringLiteral("2")),
              Item::text(QStringLiteral("3"))});
    EXPECT_EQ(failure, QStringLiteral("Lumbra respondió 401: ") + QString(199, QLatin1Char('e')) +
                           QChar(0xFFFD));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].body, "2");

    server.requests.clear();
    server.answers = {{204, {}}, {299, {}}};
    EXPECT_EQ(send({Item::text(QStringLiteral("a")), Item::text(QStringLiteral("b"))}),
              std::nullopt);
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(LumbraTest, FilesUpToTwentyFiveMebibytes) {
    const QString fits = file(QStringLiteral("cabe.bin"), Lumbra::largestFile);
    const QString over = file(QStringLiteral("sobra.bin"), Lumbra::largestFile + 1);
    Clip clip;
    clip.kind = Clip::Kind::files;
    clip.files = QStringList{over, fits, files.filePath(QStringLiteral("falta.bin"))};
    const QList<Item> items = Lumbra::items(clip, QString());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].value, QStringLiteral("cabe.bin"));
    EXPECT_EQ(items[0].mime, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(send(items), std::nullopt);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].body.size(), 26'214'400);

    clip.files = QStringList{over};
    EXPECT_TRUE(Lumbra::items(clip, QString()).isEmpty());
    EXPECT_EQ(send({}), test::kNothingToSend);
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(LumbraTest, WithoutCompleteCredentialsNothingIsAsked) {
    writeFile(Lumbra::credentialsPath(), "LUMBRA_URL=http://127.0.0.1:1\nLUMBRA_ANON=a\n");
    EXPECT_EQ(Lumbra::config(), std::nullopt);
    EXPECT_EQ(send({Item::text(QStringLiteral("x"))}), kNoCredentials);
    writeFile(Lumbra::credentialsPath(), "LUMBRA_URL=http://x\nLUMBRA_ANON=a\nLUMBRA_TOKEN=\xff");
    EXPECT_EQ(send({Item::text(QStringLiteral("x"))}), kNoCredentials);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(LumbraTest, TransportFailures) {
    server.silent = true;
    EXPECT_EQ(send({Item::text(QStringLiteral("x")), Item::text(QStringLiteral("y"))}, 0.3),
              QStringLiteral("Se ha agotado el tiempo de espera."));
    EXPECT_EQ(server.requests.size(), 1);

    writeCredentials(QStringLiteral("no es una dirección"));
    EXPECT_TRUE(send({Item::text(QStringLiteral("x"))})
                    ->startsWith(QStringLiteral("La dirección de Lumbra no es válida")));
}

TEST_F(LumbraTest, ItemsOfAClip) {
    const auto clipOf = [](Clip::Kind kind, const QString& text) {
        Clip clip;
        clip.kind = kind;
        clip.text = text;
        return clip;
    };
    struct Case {
        Clip clip;
        QList<Item> expected;
    } cases[] = {
        {clipOf(Clip::Kind::text, QStringLiteral(" \nhttps://a.es/x\t\n")),
         {Item::link(QStringLiteral("https://a.es/x"))}},
        {clipOf(Clip::Kind::text, QStringLiteral("https://a.es mira")),
         {Item::text(QStringLiteral("https://a.es mira"))}},
        {clipOf(Clip::Kind::text, QStringLiteral("HTTPS://A.ES")),
         {Item::text(QStringLiteral("HTTPS://A.ES"))}},
        {clipOf(Clip::Kind::text, QStringLiteral(" \n ")), {}},
        {clipOf(Clip::Kind::url, QStringLiteral(" http://a.es ")),
         {Item::link(QStringLiteral(" http://a.es "))}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Lumbra::items(k.clip, QString()), k.expected) << k.clip.text->toStdString();
    }

    // An image is named after the moment of its copy, in local time.
    writeFile(files.filePath(QStringLiteral("abc.png")), "PNG!");
    Clip image;
    image.kind = Clip::Kind::image;
    image.image = QStringLiteral("abc.png");
    const QDateTime copied(QDate(2026, 3, 14), QTime(9, 26, 53));
    image.date = double(copied.toSecsSinceEpoch()) - FileDates::kUnixToReference;
    EXPECT_EQ(Lumbra::items(image, files.path()),
              QList<Item>{Item::file(QStringLiteral("Copiado 2026-03-14 09.26.53.png"),
                                     QStringLiteral("image/png"), "PNG!")});
    image.image = QStringLiteral("borrada.png");
    EXPECT_TRUE(Lumbra::items(image, files.path()).isEmpty());
}

TEST_F(LumbraTest, SavingAClipLogsSoundsAndMarks) {
    ClipHistory history;
    history.refresh();
    platform.desktop().copyFromOtherApp({{PasteboardType::string, "https://a.es"}});
    platform.clock().advance(1);
    ASSERT_EQ(history.items().size(), 1);
    const Clip clip = history.items().first();

    server.answers = {{500, "caído"}};
    Lumbra::save(clip, history);
    platform.clock().runPending();
    EXPECT_EQ(test::logCount(QStringLiteral("Lumbra: no se guardó (Lumbra respondió 500: caído)")),
              1);
    EXPECT_EQ(platform.sound().played, QStringList{QStringLiteral("Basso")});
    EXPECT_EQ(history.items().first().inLumbra, std::nullopt);

    Lumbra::save(clip, history);
    platform.clock().runPending();
    EXPECT_EQ(test::logCount(QStringLiteral("Lumbra: guardado url de ?")), 1);
    EXPECT_EQ(platform.sound().played,
              (QStringList{QStringLiteral("Basso"), QStringLiteral("Pop")}));
    EXPECT_EQ(history.items().first().inLumbra, true);
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].body, R"({"p_token":"tok-123","p_url":"https://a.es"})");
}

// The application's history sends a double copy through the client.
using LumbraAppTest = test::AppStateTest;
TEST_F(LumbraAppTest, ADoubleCopyIsSavedInLumbra) {
    test::HttpServer server;
    LumbraTest::writeFile(
        Lumbra::credentialsPath(),
        QStringLiteral("LUMBRA_URL=%1\nLUMBRA_ANON=a\nLUMBRA_TOKEN=t").arg(server.base()).toUtf8());
    launchState();
    for (int i = 0; i < 2; ++i) {
        desk.copyFromOtherApp({{PasteboardType::string, "dos veces"}});
        advance(0.3);
    }
    advance(1);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].body, "dos veces");
    EXPECT_EQ(state->clipHistory().items().first().inLumbra, true);
    EXPECT_EQ(platform.sound().played, QStringList{QStringLiteral("Pop")});
}
