// The port file and the map from port numbers to devices, as tables; and neither file, whatever
// bytes it holds, can bring the reader down.
#include "link/Urzadzenia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

// Each test gets its own temporary folder with a konfiguracja subfolder inside, and the port file
// and the device map are looked for there, so no case reads a file left by another test.
class UrzadzeniaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        ASSERT_TRUE(QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja")));
    }

    // Writes the file, or removes it when there is no content.
    static void ustaw(const QString& sciezka, const std::optional<QByteArray>& tresc) {
        // The old file is removed first in every case, so a case with no content leaves no file
        // behind from the case before.
        QFile::remove(sciezka);
        if (!tresc)
            return;
        QFile plik(sciezka);
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        // The written count is compared with the content size, so a short write fails the case
        // instead of leaving a cut file to read.
        ASSERT_EQ(plik.write(*tresc), tresc->size());
    }

    // A file that can't be opened reads as "<brak>", which no expected content equals, so a
    // missing file never passes for an empty one.
    static QByteArray tresc(const QString& sciezka) {
        QFile plik(sciezka);
        return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray("<brak>");
    }

    QString plikPortu() const { return SciezkaPlikuPortu(katalog.path()); }
    QString mapa() const { return SciezkaMapyUrzadzen(katalog.path()); }

    QTemporaryDir katalog;
};

TEST_F(UrzadzeniaTest, PathsLieInTheConfigurationFolder) {
    EXPECT_EQ(plikPortu(), katalog.path() + QStringLiteral("/konfiguracja/PortCOM.cfg"));
    EXPECT_EQ(mapa(), katalog.path() + QStringLiteral("/konfiguracja/UrzadzeniaCOM.cfg"));
}

// A leading number is taken from the first item, with or without quotes and spaces, and digits
// stop at the first other character: "3x" gives 3 and "2","9" gives 2. A letter, a minus sign, an
// empty item, an empty file or no file all give 0.
TEST_F(UrzadzeniaTest, PortFileGivesItsLeadingNumber) {
    struct Przypadek {
        const char* opis;
        std::optional<QByteArray> tresc;
        int numer;
    };
    const QList<Przypadek> przypadki = {
        {"as written", QByteArray("\"3\"\r\n"), 3},
        {"without a line end", QByteArray("\"7\""), 7},
        {"unquoted", QByteArray("4\r\n"), 4},
        {"spaces around the digit", QByteArray("\" 5 \"\r\n"), 5},
        {"two digits, written by hand", QByteArray("\"12\"\r\n"), 12},
        {"the first item only", QByteArray("\"2\",\"9\"\r\n"), 2},
        {"a digit then letters", QByteArray("\"3x\"\r\n"), 3},
        {"zero", QByteArray("\"0\"\r\n"), 0},
        {"a letter", QByteArray("\"x\"\r\n"), 0},
        {"negative", QByteArray("\"-2\"\r\n"), 0},
        {"an empty item", QByteArray("\"\"\r\n"), 0},
        {"an empty file", QByteArray(""), 0},
        {"only a line end", QByteArray("\r\n"), 0},
        {"no file", std::nullopt, 0},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ustaw(plikPortu(), p.tresc);
        EXPECT_EQ(CzytajPlikPortu(plikPortu()), p.numer);
    }
}

// A folder standing at the file's path can't be read as a file, and the reader gives 0 for it.
TEST_F(UrzadzeniaTest, AFolderInPlaceOfThePortFileGivesZero) {
    ASSERT_TRUE(QDir().mkpath(plikPortu()));
    EXPECT_EQ(CzytajPlikPortu(plikPortu()), 0);
}

// The character is written between quotes and followed by CR LF. 'x' is written like any other
// character, but reads back as 0.
TEST_F(UrzadzeniaTest, PortFileIsTheQuotedCharacterAndCrLf) {
    struct Przypadek {
        QChar znak;
        QByteArray zapisany;
        int odczytany;
    };
    const QList<Przypadek> przypadki = {
        {u'1', "\"1\"\r\n", 1},
        {u'9', "\"9\"\r\n", 9},
        {u'x', "\"x\"\r\n", 0},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.zapisany.toStdString());
        // A longer file from before is overwritten, not patched.
        ustaw(plikPortu(), QByteArray("\"123456789\"\r\nstare\r\n"));
        ASSERT_TRUE(ZapiszPlikPortu(plikPortu(), p.znak));
        EXPECT_EQ(tresc(plikPortu()), p.zapisany);
        EXPECT_EQ(CzytajPlikPortu(plikPortu()), p.odczytany);
    }
}

// The second folder has no konfiguracja subfolder, yet the write succeeds and the file holds the
// expected bytes.
TEST_F(UrzadzeniaTest, PortFileIsWrittenEvenWithoutItsFolder) {
    QTemporaryDir pusty;
    ASSERT_TRUE(pusty.isValid());
    const QString sciezka = SciezkaPlikuPortu(pusty.path());
    ASSERT_TRUE(ZapiszPlikPortu(sciezka, u'3'));
    EXPECT_EQ(tresc(sciezka), QByteArray("\"3\"\r\n"));
}

// A map line is a port number, a comma and a device, and the first line for a port wins. A port
// that isn't mapped, or has no map at all, falls back to /dev/ttyS with the number one lower: port
// 2 gives /dev/ttyS1 and port 4 gives /dev/ttyS3. Port 0 and negative ports give an empty string
// even when mapped.
TEST_F(UrzadzeniaTest, DeviceForAPortNumber) {
    struct Przypadek {
        const char* opis;
        std::optional<QByteArray> mapa;
        int numer;
        QString urzadzenie;
    };
    const QByteArray usb = "3,\"/dev/ttyUSB0\"\r\n";
    // Each line but the last fails in its own way: no comma, empty fields, an empty item, a number
    // alone, a port that isn't a number. Only the last line maps port 5.
    const QByteArray smieci = "hello\r\n"
                              ",,\r\n"
                              "\"\"\r\n"
                              "5\r\n"
                              "x,\"/dev/zly\"\r\n"
                              "5,\"/dev/ttyACM0\"\r\n";
    // The line of 70 KiB of '#' is longer than the reader's 64 KiB limit, and the mapping on the
    // line after it must still be found.
    const QByteArray dluga = QByteArray(70 * 1024, '#') + "\r\n9,\"/dev/ttyUSB9\"\r\n";
    const QList<Przypadek> przypadki = {
        {"mapped", usb, 3, "/dev/ttyUSB0"},
        {"not in the map", usb, 2, "/dev/ttyS1"},
        {"no map", std::nullopt, 1, "/dev/ttyS0"},
        {"no map, port 4", std::nullopt, 4, "/dev/ttyS3"},
        {"empty map", QByteArray(), 3, "/dev/ttyS2"},
        {"port 0 names nothing", usb, 0, ""},
        {"a negative port names nothing", std::nullopt, -1, ""},
        {"garbage lines are passed over", smieci, 5, "/dev/ttyACM0"},
        {"a number without a device is passed over", QByteArray("6\r\n"), 6, "/dev/ttyS5"},
        {"an empty device is passed over", QByteArray("6,\"\"\r\n"), 6, "/dev/ttyS5"},
        {"LF line ends", QByteArray("1,\"/dev/a\"\n2,\"/dev/b\"\n"), 2, "/dev/b"},
        {"CR line ends", QByteArray("1,\"/dev/a\"\r2,\"/dev/b\"\r"), 2, "/dev/b"},
        {"unquoted and spaced", QByteArray("7 , /dev/pts/3 \r\n"), 7, "/dev/pts/3"},
        {"the first line for a port wins", QByteArray("8,\"/dev/a\"\r\n8,\"/dev/b\"\r\n"), 8,
         "/dev/a"},
        {"two digits", QByteArray("12,\"/dev/ttyUSB3\"\r\n"), 12, "/dev/ttyUSB3"},
        {"no last line end", QByteArray("4,\"/dev/ttyUSB1\""), 4, "/dev/ttyUSB1"},
        {"a line past 64 KiB", dluga, 9, "/dev/ttyUSB9"},
        {"CR alone, then CR LF", QByteArray("1,\"/dev/a\"\r2,\"/dev/b\"\r\n"), 2, "/dev/b"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ustaw(mapa(), p.mapa);
        EXPECT_EQ(UrzadzeniePortu(katalog.path(), p.numer), p.urzadzenie);
    }
}

TEST_F(UrzadzeniaTest, RandomBytesInEitherFileAreHarmless) {
    // A fixed seed makes every run draw the same bytes, so a failing size can be rerun as it was.
    std::mt19937 los(20051230);
    std::uniform_int_distribution<int> bajt(0, 255);
    // Up to past the reader's limit of 64 KiB.
    for (int rozmiar : {1, 2, 3, 7, 16, 100, 4096, 70000}) {
        for (int proba = 0; proba < 8; ++proba) {
            SCOPED_TRACE(rozmiar);
            QByteArray dane(rozmiar, '\0');
            for (char& c : dane) {
                c = static_cast<char>(bajt(los));
                // Some quotes, commas and line ends, so that items do form.
                if (c % 7 == 0)
                    c = "\",\r\n3"[bajt(los) % 5];
            }
            ustaw(plikPortu(), dane);
            ustaw(mapa(), dane);
            // The same random bytes fill both files, and the port number read must stay within
            // 0..255.
            const int numer = CzytajPlikPortu(plikPortu());
            EXPECT_GE(numer, 0);
            EXPECT_LE(numer, 255);
            for (int port = 0; port <= 10; ++port) {
                const QString urzadzenie = UrzadzeniePortu(katalog.path(), port);
                // For ports 1..10 a device name comes back whatever the map holds, from a map line
                // or from the fallback, and port 0 always gives an empty name.
                EXPECT_EQ(urzadzenie.isEmpty(), port < 1);
            }
        }
    }
}

} // namespace
