/*
 * Runs the program's command-line commands, from parsing the argument list to the exit code.
 * CzytajArgumenty reads the arguments into OpcjeWiersza in two passes: it first collects options
 * and positional words, then checks each option against a bit mask of the commands it belongs to,
 * along with the rules that tie options together. WykonajPolecenie either prints the help or
 * builds one Wykonanie and installs signal handlers that feed a pipe watched by the Qt event loop.
 * Wykonanie then checks the files it will write, reads its input, picks the line, has the engine
 * open the central and queues the conversation; poRozmowie journals the result, files its version
 * in the register and writes what was read. Every path ends in koniec, which prints messages,
 * prints at most one JSON document and asks the loop to exit with the command's code.
 */
#include "commandline/WierszPolecen.h"

#include "compare/Porownanie.h"
#include "demo/CentralaPokazowa.h"
#include "document/Dokument.h"
#include "link/Pytanie.h"
#include "link/Silnik.h"
#include "link/Urzadzenia.h"
#include "link/Zegar.h"
#include "network/AdresSieciowy.h"
#include "network/PortWybierajacy.h"
#include "model/Dialogi.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "ports/DiagnozaPortu.h"
#include "report/Raport.h"
#include "sites/KolejkaRejestru.h"
#include "sites/PrawaRejestru.h"
#include "sites/Rejestr.h"
#include "transfer/Rozmowy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Where a command's line is named, for a message about a line that does not open.
const QString WskazowkaLinii =
    QStringLiteral("Linię do centrali podaje --port N albo --urzadzenie ŚCIEŻKA (diz256 --help).");

// The order matters: bitPolecenia gives the command at index i the bit 1u << i, so this list must
// keep the order of NaStan … NaRejestr in the enum below.
const QStringList Polecenia = {QStringLiteral("stan"),    QStringLiteral("nadaj"),
                               QStringLiteral("odczyt"),  QStringLiteral("porownaj"),
                               QStringLiteral("nazwy"),   QStringLiteral("terminal"),
                               QStringLiteral("raport"),  QStringLiteral("rejestr")};

// Written as UTF-8 bytes and flushed at once, so a message is out before the next step or a
// percentage line written with "\r".
void naStderr(const QString& tekst) {
    const QByteArray b = tekst.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

// Flushed at once so a JSON document or a report on stdout is complete even if a second signal
// ends the program with _exit right after.
void naStdout(const QByteArray& b) {
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

// Signals reach the owner's thread through a pipe: the handler only writes the signal's number
// to it (all a handler may safely do), and the event loop reads it between two steps.
int potokSygnalow[2] = {-1, -1};
// Set by the handler on the first signal; any later signal that finds it non-zero ends the program
// at once with the first signal's code.
volatile sig_atomic_t pierwszySygnal = 0;
// Shared with the handler: once the run's JSON document is printed (or the handler has printed its
// own), no second document is written.
volatile sig_atomic_t wynikWypisany = 0;
// What a second signal prints with --json before it ends the program at once, made before any
// signal can come: one document per signal.
QByteArray jsonNatychmiast[3];

// The shell's convention for death by a signal: SIGHUP 1 gives 129, SIGINT 2 gives 130, SIGTERM 15
// gives 143.
int kodSygnalu(int sygnal) { return 128 + sygnal; }

// Index into jsonNatychmiast; SIGHUP is the only other signal the handler is installed for, so it
// takes slot 2.
int indeksSygnalu(int sygnal) { return sygnal == SIGINT ? 0 : sygnal == SIGTERM ? 1 : 2; }

QString nazwaSygnalu(int sygnal) {
    switch (sygnal) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    }
    // A signal without a name here is shown by its number.
    return QString::number(sygnal);
}

// Line breaks of the windows' message boxes as the terminal shows them.
QString jakoWiersze(QString tekst) {
    // CRLF becomes LF before trimming, so a message box's text compares equal to the same text
    // built with plain newlines in koniec.
    tekst.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return tekst.trimmed();
}

// A message box of a conversation becomes a line on stderr; a question has no one to answer it
// and counts as cancelled. The messages wait for the end of the command, which prints them with
// its own outcome once: a conversation's message and its result often say the same thing.
class DialogiWiersza : public Dialogi {
public:
    // Each message is kept, not printed; a box that offers OK and Cancel gets Cancel, since no one
    // at a terminal can confirm it, and a plain message gets OK.
    Odpowiedz Komunikat(const QString& tekst, bool okIAnuluj) override {
        czekajace_ << jakoWiersze(tekst);
        return okIAnuluj ? Odpowiedz::Anuluj : Odpowiedz::Ok;
    }
    // Hands over the messages gathered so far and leaves the list empty, so each is printed at
    // most once.
    QStringList wez() { return std::exchange(czekajace_, QStringList()); }
    // Every request for input returns false, which the caller takes as the user declining; no file
    // dialog ever names a file.
    bool PodajTekst(const QString&, const QString&, const QString&, QString&) override {
        return false;
    }
    bool Wybierz(const QString&, const QString&, const QStringList&, int&) override {
        return false;
    }
    bool PlikDoOdczytu(const OpisDialoguPliku&, QString&) override { return false; }
    bool PlikDoZapisu(const OpisDialoguPliku&, QString&) override { return false; }
    // The callback is called at once, before this returns, with Cancel; the text is kept like any
    // other message.
    void PytanieBezCzekania(const QString& tekst,
                            std::function<void(Odpowiedz)> odpowiedz) override {
        czekajace_ << jakoWiersze(tekst);
        if (odpowiedz)
            odpowiedz(Odpowiedz::Anuluj);
    }

private:
    QStringList czekajace_;
};

// The folder a file name is in, on the name's bytes.
QByteArray folderNatywny(const QByteArray& n) {
    // Examples: "plik" gives ".", "/plik" gives "/", "a/b/c" gives "a/b".
    const int k = int(n.lastIndexOf('/'));
    return k < 0 ? QByteArray(".") : k == 0 ? QByteArray("/") : n.left(k);
}

// File names as the system gave them. A name that is valid UTF-8 (nearly every one) is used as Qt
// gives it back. Another one would come back from Qt changed (its stray bytes as U+FFFD) and name
// another file: it is read through a descriptor of its own (/proc/self/fd/N), and written under
// a temporary name in its folder that is then renamed to it.
class PlikiNatywne {
public:
    PlikiNatywne() = default;
    PlikiNatywne(const PlikiNatywne&) = delete;
    PlikiNatywne& operator=(const PlikiNatywne&) = delete;
    // Descriptors handed out by doOdczytu stay open until here, because the paths built from them
    // name the files only while they are open.
    ~PlikiNatywne() {
        for (int fd : otwarte_)
            ::close(fd);
    }

    // A name survives the round trip through Qt's file-name codec only when its bytes decode
    // without loss; then Qt's own file functions can use it.
    static bool wierna(const QByteArray& n) { return QFile::encodeName(QFile::decodeName(n)) == n; }
    // Any stat result counts, whatever the kind of file.
    static bool istnieje(const QByteArray& n) {
        struct stat st {};
        return ::stat(n.constData(), &st) == 0;
    }

    // Returns a name Qt can open: the decoded name when it is faithful, else a /proc path to a
    // descriptor opened here on the raw bytes.
    QString doOdczytu(const QByteArray& n) {
        if (wierna(n))
            return QFile::decodeName(n);
        // Opened on the exact bytes, which Qt could not reproduce from the decoded name.
        const int fd = ::open(n.constData(), O_RDONLY | O_CLOEXEC);
        // Not there: the reader then tells it under the name as shown.
        if (fd < 0)
            return QFile::decodeName(n);
        // Kept open for as long as this object lives so the /proc path stays valid while the
        // reader uses it.
        otwarte_.push_back(fd);
        return QStringLiteral("/proc/self/fd/%1").arg(fd);
    }

    // The writer zapis is given a path Qt can use; for a faithful name that is the name itself,
    // otherwise a temporary file beside the target, renamed onto the raw name only if zapis
    // succeeded.
    bool zapisz(const QByteArray& n, const std::function<bool(const QString&)>& zapis) {
        if (wierna(n))
            return zapis(QFile::decodeName(n));
        // The last component of the raw name; with no '/' lastIndexOf gives -1, so the whole name
        // is kept.
        const QByteArray nazwa = n.mid(n.lastIndexOf('/') + 1);
        // A descriptor of the folder itself (O_PATH), used both to reach the temporary file
        // through /proc and as the base for renameat and unlinkat.
        const int fd = ::open(folderNatywny(n).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The temporary name keeps the target's extension when it decodes cleanly and the dot is
        // not the first byte, so a writer that picks its format by extension still sees it:
        // "raport.pdf" gives ".diz256-1234-1.pdf" for process 1234.
        const int kropka = int(nazwa.lastIndexOf('.'));
        const QByteArray tymczasowa = ".diz256-" + QByteArray::number(qint64(::getpid())) + '-' +
                                      QByteArray::number(++licznik_) +
                                      (kropka > 0 && wierna(nazwa.mid(kropka)) ? nazwa.mid(kropka) : QByteArray());
        // The rename runs only after a successful write, so the target is either replaced whole or
        // left as it was.
        const bool ok =
            zapis(QStringLiteral("/proc/self/fd/%1/").arg(fd) + QString::fromLatin1(tymczasowa)) &&
            ::renameat(fd, tymczasowa.constData(), fd, nazwa.constData()) == 0;
        // A failed write or rename leaves no temporary file behind.
        if (!ok)
            ::unlinkat(fd, tymczasowa.constData(), 0);
        ::close(fd);
        return ok;
    }

private:
    std::vector<int> otwarte_;
    int licznik_ = 0;
};

// The names file beside a settings file, as SciezkaNazwDoUstawien names it, on the name's bytes.
QByteArray nazwyObokNatywnie(QByteArray kwr) {
    // The last four bytes are compared case-blind, only within the last path component: "/a/b.KWR"
    // gives "/a/b.naz", and "/a/b.txt" gives "/a/b.txt.naz".
    const int k = int(kwr.lastIndexOf('/'));
    if (kwr.size() - k > 4 && kwr.right(4).toLower() == ".kwr")
        kwr.chop(4);
    return kwr + ".naz";
}

// "wyj" becomes "wyj.pdf"; "wyj.PDF" is kept as it is, because the suffix is compared case-blind.
QByteArray zRozszerzeniemPdfNatywnie(const QByteArray& n) {
    const int k = int(n.lastIndexOf('/'));
    return n.size() - k > 4 && n.right(4).toLower() == ".pdf" ? n : n + ".pdf";
}

// The folder for messages, decoded for display only.
QString folderPliku(const QByteArray& n) { return QFile::decodeName(folderNatywny(n)); }

// Why a file cannot be written where it is named, or nothing; nothing is written. Permissions are
// not enough to go by (root passes them, and a read-only disk or /proc does not take a file
// whatever they say): a file is made in the folder and removed at once.
std::optional<QString> przeszkodaZapisu(const QByteArray& n) {
    const QString nazwa = QFile::decodeName(n);
    const QString folder = folderPliku(n);
    const QString poczatek = QStringLiteral("Nie można zapisać pliku %1: ").arg(nazwa);
    struct stat st {};
    // An existing target must be a regular file the process may write; a missing one is fine,
    // provided its folder takes new files.
    if (::stat(n.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return poczatek + QStringLiteral("to jest folder.");
        if (!S_ISREG(st.st_mode))
            return poczatek + QStringLiteral("to nie jest zwykły plik.");
        // access checks the real user's rights on this file.
        if (::access(n.constData(), W_OK) != 0)
            return poczatek + QStringLiteral("plik jest tylko do odczytu.");
    }
    const QByteArray f = folderNatywny(n);
    // The errno of stat chooses the message: ENOTDIR for a file inside the path, EACCES for a
    // folder that cannot be searched, anything else as a missing folder.
    if (::stat(f.constData(), &st) != 0) {
        const int blad = errno;
        return poczatek + (blad == ENOTDIR  ? QStringLiteral("w ścieżce %1 jest plik, nie folder.")
                           : blad == EACCES ? QStringLiteral("brak dostępu do folderu %1.")
                                            : QStringLiteral("folder %1 nie istnieje."))
                              .arg(folder);
    }
    // The parent exists, but it is something other than a folder.
    if (!S_ISDIR(st.st_mode))
        return poczatek + QStringLiteral("%1 nie jest folderem.").arg(folder);
    // The probe name carries the process id, so two runs checking the same folder do not take the
    // same name.
    const QByteArray proba = f + "/.diz256-proba-" + QByteArray::number(qint64(::getpid()));
    // O_EXCL makes the open fail rather than reuse an existing file; the errno cases below turn
    // the failure into a reason.
    const int fd = ::open(proba.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int blad = errno;
        switch (blad) {
        case EACCES:
        case EPERM:
            return poczatek + QStringLiteral("brak prawa zapisu w folderze %1.").arg(folder);
        case EROFS:
            return poczatek + QStringLiteral("folder %1 jest tylko do odczytu.").arg(folder);
        case ENOSPC:
        case EDQUOT:
            return poczatek + QStringLiteral("brak miejsca na dysku (folder %1).").arg(folder);
        default:
            return poczatek + QStringLiteral("folder %1 nie przyjmuje nowych plików.").arg(folder);
        }
    }
    ::close(fd);
    ::unlink(proba.constData());
    // Nothing in the way: the probe file was made and removed.
    return std::nullopt;
}

// The progress of a names or terminal run, as a percentage on a terminal.
class WidokWiersza : public WidokNazw {
public:
    // Progress is shown only when stderr is a terminal; in a log the percentages would be noise.
    explicit WidokWiersza(bool terminal) : terminal_(terminal) {}
    void podpis(const QString&) override {}
    void maksimumPaska(int maksimum) override { maksimum_ = maksimum; }
    // The value becomes a whole percentage clamped to 0–100: 37 of 120 gives 3700/120 = 30, shown
    // as " 30%"; with no maximum set nothing is shown.
    void pasek(int wartosc) override {
        if (maksimum_ > 0)
            procent(QStringLiteral(" %1%").arg(qBound(0, wartosc * 100 / maksimum_, 100)));
    }
    void pokazPasek(bool) override {}
    void odswiezSiatki() override {}
    // The same text twice in a row is not written again, so frequent updates do not flood the
    // terminal.
    void procent(const QString& tekst) {
        if (!terminal_ || tekst == ostatni_)
            return;
        ostatni_ = tekst;
        // "\r\033[K" returns to the start of the line and clears it, so each percentage overwrites
        // the last one.
        naStderr(QStringLiteral("\r\033[K") + tekst.trimmed());
        // Only a non-empty text leaves something on the line that zakoncz must clear.
        pokazany_ = !tekst.trimmed().isEmpty();
    }
    // The percentage line is left before the next message.
    void zakoncz() {
        // Clears the percentage only when one is showing, so a non-terminal gets no stray escape
        // sequence.
        if (pokazany_)
            naStderr(QStringLiteral("\r\033[K"));
        pokazany_ = false;
        ostatni_.clear();
    }

private:
    bool terminal_;
    int maksimum_ = 0;
    QString ostatni_;
    bool pokazany_ = false;
};

// The word for the JSON field "wynik"; any other code, such as WyjscieRozne, gets "blad".
QString slowoWyniku(int kod) {
    switch (kod) {
    case WyjscieSukces: return QStringLiteral("sukces");
    case WyjscieNieudanyTransfer: return QStringLiteral("nieudany_transfer");
    case WyjscieZleArgumenty: return QStringLiteral("zle_argumenty");
    case WyjscieBrakCentrali: return QStringLiteral("brak_centrali");
    }
    return QStringLiteral("blad");
}

// The word for the JSON field "tryb"; BrakLinii and any value the switch does not list fall
// through to "brak_linii".
QString slowoLinii(StanLinii l) {
    switch (l) {
    case StanLinii::Gotowa: return QStringLiteral("gotowa");
    case StanLinii::NieGotowa: return QStringLiteral("nie_gotowa");
    case StanLinii::Milczy: return QStringLiteral("milczy");
    case StanLinii::Obca: return QStringLiteral("obca_odpowiedz");
    case StanLinii::BrakLinii: break;
    }
    return QStringLiteral("brak_linii");
}

// One command, step by step on the event loop of the main thread; the engine does the talking.
class Wykonanie : public QObject {
public:
    // Gives the view whether stderr is a terminal, and the journal (ewidencja_) the working
    // folder.
    Wykonanie(const OpcjeWiersza& o, const Katalogi& k)
        : o_(o), katalogi_(k), ewidencja_(k.praca), widok_(isatty(STDERR_FILENO) == 1) {}

    // The exit code that koniec settled; it stays at WyjscieSukces until then.
    int kod() const { return kod_; }

    // A signal (Ctrl-C, SIGTERM, SIGHUP): the conversation is stopped as the stop button stops
    // it, and the command ends when it has ended, journalled, with the signal's exit code.
    // Nothing that has not started yet is started.
    void przerwij(int sygnal) {
        // Only the first signal counts, and none counts once the outcome has been told.
        if (zakonczone_ || sygnal_ != 0)
            return;
        sygnal_ = sygnal;
        widok_.zakoncz();
        // With no engine yet nothing has reached the central: the command ends at once, and koniec
        // turns the code into the signal's.
        if (!silnik_) {
            koniec(WyjscieSukces, QStringLiteral("Niczego nie wysłano do centrali."));
            return;
        }
        // The notice is printed only when a transfer was queued, because only then is there a
        // conversation to wait for.
        if (rozmowaZlecona_)
            naStderr(QStringLiteral("Przerwano (%1): rozmowa z centralą kończy się…\n")
                         .arg(nazwaSygnalu(sygnal)));
        // Stops the engine's work; the callback already queued (poOtwarciu or poRozmowie) sees
        // sygnal_ and ends the command.
        silnik_->przerwij();
    }

    void start() {
        // The command's name goes into the result before any failure can print it.
        wynik_[QStringLiteral("polecenie")] = o_.polecenie;
        // What the command writes is checked before anything is read or sent.
        if (!wyjsciaZapisywalne())
            return;
        // raport and rejestr need no line and no engine.
        if (o_.polecenie == QStringLiteral("raport")) {
            raport();
            return;
        }
        if (o_.polecenie == QStringLiteral("rejestr")) {
            // rejestr shows its subcommand in the result, e.g. "rejestr stan".
            wynik_[QStringLiteral("polecenie")] = o_.polecenie + QLatin1Char(' ') + o_.podpolecenie;
            rejestr();
            return;
        }
        // Input files are read before the line is chosen, so a bad file is reported without
        // touching any port.
        if (!wczytajPliki())
            return;
        if (!ustalLinie())
            return;
        // The engine's clock and dialogs are this object's members, so they outlive it.
        Silnik::Zaleznosci z;
        z.katalogProgramu = katalogi_.praca;
        z.zegar = &zegar_;
        z.dialogi = &dialogi_;
        // Each line the engine opens is a new PortWybierajacy.
        z.nowyPort = [] { return std::make_unique<PortWybierajacy>(); };
        silnik_ = std::make_unique<Silnik>(std::move(z));
        connect(silnik_.get(), &Silnik::procent, this,
                [this](const QString& t) { widok_.procent(t); });
        // One line when the transfer starts, on a terminal or not: a log shows how far it got.
        connect(silnik_.get(), &Silnik::stanZmieniony, this, [this](const StanSilnika& s) {
            // The notice is shown once, and not for the opening exchange, which only identifies
            // the central.
            if (poczatekPokazany_ || !s.trwaTransfer() || s.rozmowa == Rozmowa::Otwarcie)
                return;
            poczatekPokazany_ = true;
            widok_.zakoncz();
            naStderr(QStringLiteral("Trwa %1…\n").arg(OpisRozmowy(s.rozmowa)));
        });
        silnik_->ustawWidokNazw(&widok_);
        // A device path, from the demo central, --urzadzenie or the register, takes the place of
        // what the port number would lead to.
        if (!urzadzenie_.isEmpty())
            silnik_->ustawUrzadzenieZastepcze(urzadzenie_);
        // The port number is set in every case; with a device it is 1.
        silnik_->ustawPort(port_);
        // The terminal's run opens its own line: the central is not asked first.
        if (o_.polecenie == QStringLiteral("terminal")) {
            rozmowa();
            return;
        }
        // Every other command first opens the line and identifies the central; poOtwarciu decides
        // what follows.
        silnik_->zlec(
            Rozmowa::Otwarcie, [](KontekstRozmowy& k) { RozmowaOtwarcia(k, false); },
            [this] { poOtwarciu(); });
    }

private:
    // The single exit point of the command: it runs once, prints the outcome and asks the loop to
    // exit.
    void koniec(int kod, QString komunikat = QString()) {
        if (zakonczone_)
            return;
        zakonczone_ = true;
        widok_.zakoncz();
        // After a signal, the code is 128 + signal whatever the outcome: SIGINT turns "Niczego nie
        // wysłano…" into "Przerwano sygnałem SIGINT. Niczego nie wysłano…" with code 130.
        if (sygnal_ != 0) {
            kod = 128 + sygnal_;
            komunikat = QStringLiteral("Przerwano sygnałem %1.").arg(nazwaSygnalu(sygnal_)) +
                        (komunikat.isEmpty() ? QString() : QLatin1Char(' ') + komunikat);
            wynik_[QStringLiteral("przerwano")] = true;
            wynik_[QStringLiteral("sygnal")] = nazwaSygnalu(sygnal_);
        }
        // Recorded before anything is printed, so kod() agrees with the JSON field.
        kod_ = kod;
        // Normalised like the messages it is compared with below.
        komunikat = jakoWiersze(komunikat);
        // The conversation's messages, each once, and the outcome unless one of them said it.
        bool powiedziane = false;
        // A message contained in the outcome is skipped; one that contains the outcome is printed
        // and stands for it. With the message "X." and the outcome "X", "X." is printed and "X" is
        // not.
        for (const QString& m : dialogi_.wez()) {
            if (m.isEmpty() || (!komunikat.isEmpty() && komunikat.contains(m)))
                continue;
            // Only marks whether the outcome has already been said; the message itself is printed
            // below either way.
            powiedziane = powiedziane || (!komunikat.isEmpty() && m.contains(komunikat));
            naStderr(m + QLatin1Char('\n'));
        }
        if (!komunikat.isEmpty() && !powiedziane)
            naStderr(komunikat + QLatin1Char('\n'));
        // With --json one compact document goes to stdout, on success and on failure alike.
        if (o_.json) {
            wynik_[QStringLiteral("kod")] = kod;
            // An interrupted run is reported as "przerwano" rather than by its code's word.
            wynik_[QStringLiteral("wynik")] = sygnal_ != 0 ? QStringLiteral("przerwano") : slowoWyniku(kod);
            if (!komunikat.isEmpty())
                wynik_[QStringLiteral("komunikat")] = komunikat;
            wynik_[QStringLiteral("pliki")] = pliki_;
            // A second signal from here on prints nothing more: this is the run's one document.
            wynikWypisany = 1;
            naStdout(QJsonDocument(wynik_).toJson(QJsonDocument::Compact) + '\n');
        }
        // The engine ends its conversation and closes the port before the loop ends.
        QTimer::singleShot(0, qApp, [kod] { QCoreApplication::exit(kod); });
    }

    // Fills model_ with what the command needs: settings, plus any names beside them, for nadaj
    // and porownaj; names alone for nazwy and terminal; for stan and odczyt the model stays empty.
    bool wczytajPliki() {
        const QString& p = o_.polecenie;
        // A fresh model even for commands that read nothing, because the conversations are given
        // one.
        model_ = std::make_shared<Konfiguracja>();
        // The settings file must load in full, else the command stops with code 2.
        if (p == QStringLiteral("nadaj") || p == QStringLiteral("porownaj")) {
            const WynikWczytaniaUstawien u =
                WczytajUstawieniaZPliku(*model_, natywne_.doOdczytu(plikNatywny()));
            if (!u.pelny()) {
                koniec(WyjscieZleArgumenty, KomunikatWczytaniaUstawien(u, o_.plik));
                return false;
            }
            // The names file beside it, when there is one, goes into the history with it.
            const QByteArray naz = nazwyObokNatywnie(plikNatywny());
            // A names file beside the settings is read only if it exists, and it must then be
            // complete.
            if (PlikiNatywne::istnieje(naz) && !wczytajNazwy(naz))
                return false;
        } else if (p == QStringLiteral("nazwy") || p == QStringLiteral("terminal")) {
            // For nazwy and terminal the command's own file is the names file.
            if (!wczytajNazwy(plikNatywny()))
                return false;
        }
        // Nothing to read, or everything read.
        return true;
    }

    // The argument's exact bytes when CzytajArgumenty kept them, else the decoded name encoded
    // back.
    QByteArray plikNatywny() const {
        return o_.plikNatywny.isEmpty() ? QFile::encodeName(o_.plik) : o_.plikNatywny;
    }
    // The PDF name is always given a ".pdf" ending here, so both the check and the write use the
    // same name.
    QByteArray pdfNatywny() const {
        return zRozszerzeniemPdfNatywnie(o_.pdfNatywny.isEmpty() ? QFile::encodeName(o_.pdf)
                                                                 : o_.pdfNatywny);
    }

    // The files the command writes, before the line is opened: a read-back of half a minute
    // that ends in a file it cannot write is half a minute lost.
    bool wyjsciaZapisywalne() {
        // Only odczyt and raport write files; for other commands the list is empty and the check
        // passes.
        QList<QByteArray> wyjscia;
        // odczyt writes both the settings file and the names file beside it, so both are checked.
        if (o_.polecenie == QStringLiteral("odczyt"))
            wyjscia << plikNatywny() << nazwyObokNatywnie(plikNatywny());
        else if (o_.polecenie == QStringLiteral("raport"))
            wyjscia << pdfNatywny();
        for (const QByteArray& w : wyjscia)
            if (const std::optional<QString> p = przeszkodaZapisu(w)) {
                koniec(WyjscieZleArgumenty, *p + QStringLiteral(" Niczego nie odczytano ani nie wysłano."));
                return false;
            }
        return true;
    }

    // On success the model remembers the path the names were read from, which is a /proc
    // descriptor path when the name is not faithful.
    bool wczytajNazwy(const QByteArray& natywna) {
        const QString sciezka = natywne_.doOdczytu(natywna);
        const WynikWczytaniaNazw n = WczytajNazwyZPliku(*model_, sciezka);
        if (!n.rekordyKompletne) {
            koniec(WyjscieZleArgumenty, KomunikatOdczytuNazw(n, QFile::decodeName(natywna)));
            return false;
        }
        ZastosujZnacznikiZmian(*model_, n.znacznikiZmian);
        // The path recorded in the model is the one that was opened.
        model_->PlikNazw = sciezka;
        return true;
    }

    bool ustalLinie() {
        // The four ways to a line are tried in order; CzytajArgumenty has already rejected more
        // than one.
        if (o_.pokaz) {
            const QString dane = katalogi_.dane + QStringLiteral("/konfiguracja/");
            pokaz_ = std::make_unique<CentralaPokazowa>(
                katalogi_.praca + QStringLiteral("/centrala-pokazowa.txt"),
                PoczatkowaPamiecCentrali(dane + QStringLiteral("KonFabr.txt"),
                                         dane + QStringLiteral("diz-256.naz")),
                zegar_);
            pokaz_->ustawBezOpoznien(o_.bezOpoznien);
            if (o_.trybPobierania)
                pokaz_->ustawTrybPobierania(*o_.trybPobierania);
            if (!pokaz_->dziala()) {
                koniec(WyjscieBrakCentrali,
                       QStringLiteral("Nie można uruchomić centrali pokazowej."));
                return false;
            }
            // The demo central is reached through the device path it gives; port 1 is then only a
            // placeholder.
            urzadzenie_ = pokaz_->sciezkaUrzadzenia();
            port_ = 1;
        } else if (!o_.urzadzenie.isEmpty()) {
            // A device or network address given on the command line, with port 1 as a placeholder.
            urzadzenie_ = o_.urzadzenie;
            port_ = 1;
        } else if (!o_.obiekt.isEmpty()) {
            if (!liniaObiektu())
                return false;
        } else {
            // Without --port, the port chosen in the windows and kept in the working folder; a
            // value below 1 means none was ever chosen.
            port_ = o_.port > 0 ? o_.port
                                : CzytajPlikPortu(SciezkaPlikuPortu(katalogi_.praca));
            if (port_ < 1) {
                koniec(WyjscieZleArgumenty,
                       QStringLiteral("Nie podano portu: użyj --port N albo --urzadzenie "
                                      "ŚCIEŻKA (w programie nie wybrano jeszcze portu)."));
                return false;
            }
        }
        // The JSON result names the device the line goes through, however it was chosen.
        wynik_[QStringLiteral("urzadzenie")] = urzadzenieLinii();
        // Without --port-terminala the terminal follows the line's port.
        if (!o_.portTerminala)
            terminalPort_ = port_;
        return true;
    }

    // The register of sites as the windows use it (the settings file beside the journal),
    // with the server given on the command line in its place.
    UstawieniaRejestru ustawieniaRejestru() const {
        // The windows' register settings: a settings file and a default SQLite file, both in the
        // working folder.
        UstawieniaRejestru u =
            CzytajUstawieniaRejestru(katalogi_.praca + QStringLiteral("/rejestr.cfg"),
                                     katalogi_.praca + QStringLiteral("/obiekty.sqlite"));
        // Any server option given here, while the stored settings are not PostgreSQL, starts from
        // empty PostgreSQL settings instead of the stored ones; --uzytkownik, --sslmode and --ca
        // alone do not switch.
        if ((!o_.serwer.isEmpty() || !o_.baza.isEmpty() || o_.portSerwera > 0) &&
            u.rodzaj != RodzajBazy::PostgreSQL) {
            // A server named here alone: what is not named is libpq's, as psql and createdb
            // take it (PGHOST, PGPORT, PGUSER, or the server's socket and 5432).
            u = UstawieniaRejestru();
            u.rodzaj = RodzajBazy::PostgreSQL;
            // Port 0 leaves the port to libpq's defaults, as the comment above says.
            u.port = 0;
        }
        // Each option given overrides its own field only; empty or unset options keep what was
        // read.
        if (!o_.serwer.isEmpty())
            u.host = o_.serwer;
        if (o_.portSerwera > 0)
            u.port = o_.portSerwera;
        if (!o_.baza.isEmpty())
            u.baza = o_.baza;
        if (!o_.uzytkownik.isEmpty())
            u.uzytkownik = o_.uzytkownik;
        if (!o_.trybSsl.isEmpty())
            u.trybSsl = o_.trybSsl;
        if (!o_.certyfikatCa.isEmpty())
            u.certyfikatCa = o_.certyfikatCa;
        return u;
    }
    // A register that was never made (no settings for a server, and no file) is not made by a
    // command: there is nothing in it to find.
    static bool rejestrIstnieje(const UstawieniaRejestru& u) {
        // A PostgreSQL register is assumed to exist; a file register exists only if its file does.
        return u.rodzaj == RodzajBazy::PostgreSQL || QFileInfo::exists(u.plik);
    }

    // The line of the site's central, as the register of sites keeps it: a port number, a
    // device or a network address.
    bool liniaObiektu() {
        // The register is asked once, on this connection, for the site and then for its centrals.
        Rejestr r;
        const UstawieniaRejestru u = ustawieniaRejestru();
        // With no register at all no site can be found, and the command stops with code 2 rather
        // than making one.
        if (!rejestrIstnieje(u)) {
            koniec(WyjscieZleArgumenty,
                   QStringLiteral("Rejestr obiektów jest pusty: nie ma w nim obiektu %1.")
                       .arg(o_.obiekt));
            return false;
        }
        // A register that cannot be reached leaves no line to go by.
        if (!r.polacz(u)) {
            koniec(WyjscieBrakCentrali, r.blad().tekst);
            return false;
        }
        // An unknown site code leaves centrale empty, so the error below is the register's own.
        std::optional<Obiekt> obiekt = r.obiektOKodzie(o_.obiekt);
        std::optional<QList<Centrala>> centrale;
        if (obiekt)
            centrale = r.centraleObiektu(obiekt->id);
        // An error of the kind RodzajBledu::Polaczenie counts as no central (code 3); anything
        // else is a bad argument (code 2).
        if (!centrale) {
            // obiekt is not used here, because this branch only runs on the register's error.
            koniec(r.blad().rodzaj == RodzajBledu::Polaczenie ? WyjscieBrakCentrali : WyjscieZleArgumenty,
                   r.blad().tekst);
            return false;
        }
        // The centrals in service: a retired one is no one's line.
        QList<Centrala> wUzyciu;
        // Retired centrals are dropped before counting, so a site with one working and two retired
        // centrals still has exactly one.
        for (const Centrala& c : *centrale)
            if (!c.wycofana)
                wUzyciu << c;
        QStringList numery;
        for (const Centrala& c : wUzyciu)
            numery << c.numer;
        // Exactly one central in use is required; zero or several stop the command, and several
        // are listed by number.
        if (wUzyciu.size() != 1) {
            koniec(WyjscieZleArgumenty,
                   wUzyciu.isEmpty()
                       ? QStringLiteral("Obiekt %1 nie ma w rejestrze żadnej centrali w użyciu.").arg(obiekt->kod)
                       : QStringLiteral("Obiekt %1 ma kilka central (%2): podaj linię przez --port "
                                        "albo --urzadzenie.")
                             .arg(obiekt->kod, numery.join(QStringLiteral(", "))));
            return false;
        }
        // The stored connection, trimmed, decides the line: "7" gives port 7; "/dev/ttyUSB0" or a
        // network address is taken as a device; "", "0" or "150" stop the command.
        const QString polaczenie = wUzyciu[0].polaczenie.trimmed();
        bool liczba = false;
        const int numer = polaczenie.toInt(&liczba);
        // A number outside 1–99 does not fall to the device branch, because liczba is true; it
        // ends in the error below.
        if (liczba && numer >= 1 && numer <= 99) {
            port_ = numer;
        } else if (!polaczenie.isEmpty() && !liczba) {
            // Any other text is a device path or network address, with port 1 as the placeholder.
            urzadzenie_ = polaczenie;
            port_ = 1;
        } else {
            koniec(WyjscieZleArgumenty,
                   QStringLiteral("Centrala nr %1 obiektu %2 nie ma w rejestrze połączenia "
                                  "(numeru portu, urządzenia ani adresu sieciowego).")
                       .arg(wUzyciu[0].numer, obiekt->kod));
            return false;
        }
        // Kept for the checks after the opening and for filing the version under this site's
        // central.
        centralaObiektu_ = wUzyciu[0];
        obiektKod_ = obiekt->kod;
        rejestrId_ = r.identyfikator();
        wynik_[QStringLiteral("obiekt")] = obiekt->kod;
        return true;
    }

    // The central that answers is the site's: checked before anything is sent. One that says
    // another number stops the command (unless --inna-centrala); one in its download mode from
    // the start says none, and the work goes to the site's registered line unconfirmed.
    bool centralaObiektuPotwierdzona(const QString& numer) {
        // Without --obiekt there is nothing to confirm against.
        if (!centralaObiektu_)
            return true;
        // Recorded as true only when the central gave the registered number itself.
        wynik_[QStringLiteral("numer_potwierdzony")] = !numer.isEmpty() && numer == centralaObiektu_->numer;
        // A central in download mode gives no number: the mismatch cannot be checked, so the
        // command goes on with a warning.
        if (numer.isEmpty()) {
            naStderr(QStringLiteral("Centrala jest w opcji Downloadingu i nie podała numeru: "
                                    "numeru centrali obiektu %1 (nr %2) nie potwierdzono.\n")
                         .arg(obiektKod_, centralaObiektu_->numer));
            return true;
        }
        // A matching number goes on silently.
        if (numer == centralaObiektu_->numer)
            return true;
        const QString tekst =
            QStringLiteral("Obiekt %1 ma w rejestrze centralę nr %2, a na linii odpowiada centrala "
                           "nr %3.")
                .arg(obiektKod_, centralaObiektu_->numer, numer);
        // --inna-centrala turns the mismatch into a warning.
        if (o_.innaCentrala) {
            naStderr(tekst + QStringLiteral(" Dalej, jak kazano (--inna-centrala).\n"));
            return true;
        }
        koniec(WyjscieBrakCentrali,
               tekst + QStringLiteral(" Niczego nie wysłano. Sprawdź połączenie centrali w "
                                      "rejestrze; jeśli to ta centrala, podaj --inna-centrala."));
        return false;
    }

    // Without --obiekt, a number several sites' centrals share must be told apart before the
    // transfer: its version would have nowhere to go. A register that cannot be reached never
    // stops a transfer (its version waits in the outbox).
    bool numerJednoznaczny(const QString& numer) {
        // Skipped with --obiekt, where the site is already known, and when the central gave no
        // number.
        if (centralaObiektu_ || numer.isEmpty())
            return true;
        const UstawieniaRejestru u = ustawieniaRejestru();
        if (!rejestrIstnieje(u))
            return true;
        Rejestr r;
        if (!r.polacz(u))
            return true;
        // A failed query or a number held by fewer than two centrals leaves nothing to tell apart.
        const std::optional<QList<Centrala>> c = r.centraleONumerze(numer);
        // The case where the query fails is allowed to go on, in keeping with "never stops a
        // transfer" above.
        if (!c || c->size() < 2)
            return true;
        QStringList kody;
        int naLinii = 0;
        // Several centrals share the number; the one whose stored connection equals this line's
        // port or device is the one meant.
        for (const Centrala& x : *c) {
            kody << x.kodObiektu;
            const QString pol = x.polaczenie.trimmed();
            // A port line compares the connection with the port number as text, e.g. "3"; a device
            // line compares it with the device string.
            if ((urzadzenie_.isEmpty() && pol == QString::number(port_)) ||
                (!urzadzenie_.isEmpty() && pol == urzadzenie_))
                ++naLinii;
        }
        // Exactly one match decides it. With 0127 in sites A and B, A stored as "3" and the line
        // on port 3, the command goes on; both stored as "3", or neither, stops it.
        if (naLinii == 1)
            return true;
        koniec(WyjscieZleArgumenty,
               QStringLiteral("Centrala nr %1 jest w rejestrze obiektów w kilku obiektach (%2): "
                              "wskaż ją przez --obiekt KOD. Niczego nie wysłano.")
                   .arg(numer, kody.join(QStringLiteral(", "))));
        return false;
    }

    // A transfer's version and journal entry for the register, as the windows leave them: first
    // to the outbox beside the journal, then, with everything that waits there, to the register.
    void doRejestru(const WynikRozmowy& w, const WpisDziennika& wpis, bool potwierdzony) {
        // Does nothing when PozycjaZTransferu gives no item; otherwise it records the outcome
        // under "rejestr" in the JSON result and, without --json, says it on stderr.
        const UstawieniaRejestru u = ustawieniaRejestru();
        // The user's name from NazwaUzytkownika goes into the item.
        std::optional<PozycjaKolejki> p = PozycjaZTransferu(w, wpis, NazwaUzytkownika());
        if (!p)
            return;
        QJsonObject r;
        // With no register at all nothing is queued; the result only says so.
        if (!rejestrIstnieje(u)) {
            r[QStringLiteral("wersja")] = QStringLiteral("brak_rejestru");
            wynik_[QStringLiteral("rejestr")] = r;
            return;
        }
        // With --obiekt the item is tied to the site's central and to the register it came from,
        // not only to a number.
        if (centralaObiektu_) {
            p->centralaId = centralaObiektu_->id;
            p->rejestr = rejestrId_;
        }
        p->numerPortu = port_;
        p->urzadzenie = urzadzenie_;
        p->numerPotwierdzony = potwierdzony;
        // An item with neither a central number nor a central id cannot be filed, and it is
        // dropped without a word.
        if (p->numerCentrali.isEmpty() && !p->centralaId)
            return;
        // The item goes into the outbox first, so a command killed before the register answers
        // still leaves it to be stored later.
        KolejkaRejestru kolejka(katalogi_.praca);
        // If the outbox cannot take it, the item is passed to oproznijKolejke as an extra one
        // below, so it is still tried this time.
        const bool wKolejce = kolejka.dodaj(*p);
        Rejestr rejestr;
        std::optional<WynikPozycji> moj;
        BladRejestru mojBlad;
        // A register that does not connect leaves the item queued (if queuing worked), and its
        // error chooses the message below.
        if (!rejestr.polacz(u))
            mojBlad = rejestr.blad();
        else
            oproznijKolejke(rejestr, kolejka, wKolejce ? QList<PozycjaKolejki>{} : QList{*p},
                            p->klucz, moj, mojBlad);
        QString tekst;
        // The outcome of this transfer's own item picks the JSON word and the message; a read-only
        // register is told apart from one that is down.
        if (moj && moj->stan == WynikPozycji::Zapisana) {
            r[QStringLiteral("wersja")] = QStringLiteral("zapisana");
            r[QStringLiteral("obiekt")] = moj->obiekt.kod;
            r[QStringLiteral("centrala")] = moj->centrala.numer;
            tekst = QStringLiteral("Wersja w rejestrze obiektów: obiekt %1, centrala nr %2.")
                        .arg(moj->obiekt.kod, moj->centrala.numer);
        } else if (moj && moj->stan == WynikPozycji::NieznanaCentrala) {
            r[QStringLiteral("wersja")] = QStringLiteral("nieznana_centrala");
            tekst = QStringLiteral("Centrali nr %1 nie ma w rejestrze obiektów: wersja jest tylko w "
                                   "historii.")
                        .arg(p->numerCentrali);
        } else if (moj && moj->stan == WynikPozycji::Niejednoznaczna) {
            QStringList kody;
            for (const Centrala& c : moj->kandydaci)
                kody << c.kodObiektu;
            r[QStringLiteral("wersja")] = QStringLiteral("niejednoznaczna");
            r[QStringLiteral("obiekty")] = QJsonArray::fromStringList(kody);
            tekst = QStringLiteral("Centrala nr %1 jest w rejestrze w obiektach %2: wersja czeka, "
                                   "aż w oknach programu wybierze się jej obiekt.")
                        .arg(p->numerCentrali, kody.join(QStringLiteral(", ")));
        } else if (mojBlad.rodzaj == RodzajBledu::TylkoDoOdczytu) {
            // The read-only case is reported before the generic "unavailable" branch.
            r[QStringLiteral("wersja")] = QStringLiteral("tylko_do_odczytu");
            tekst = QStringLiteral("Rejestr obiektów jest tylko do odczytu: wersja jest tylko w "
                                   "historii.");
        } else {
            // Otherwise the version either waits in the outbox on this computer or, if queuing
            // failed too, is only in the history.
            r[QStringLiteral("wersja")] = wKolejce ? QStringLiteral("w_kolejce") : QStringLiteral("niezapisana");
            tekst = wKolejce ? QStringLiteral("Rejestr obiektów niedostępny: wersja czeka na tym "
                                              "komputerze (%1) i zostanie zapisana przy następnym "
                                              "połączeniu.")
                                   .arg(QDir::toNativeSeparators(kolejka.katalog()))
                             : QStringLiteral("Rejestr obiektów niedostępny, a kolejki nie można "
                                              "zapisać: wersja jest tylko w historii.");
            if (!mojBlad.tekst.isEmpty())
                r[QStringLiteral("komunikat")] = jakoWiersze(mojBlad.tekst);
        }
        wynik_[QStringLiteral("rejestr")] = r;
        if (!o_.json)
            naStderr(tekst + QLatin1Char('\n'));
    }

    // Everything that waits in the outbox (and dodatkowe, which could not be put there) into the
    // register, oldest first; what became of the item klucz in moj, or why not in mojBlad.
    static void oproznijKolejke(Rejestr& rejestr, KolejkaRejestru& kolejka,
                                const QList<PozycjaKolejki>& dodatkowe, const QString& klucz,
                                std::optional<WynikPozycji>& moj, BladRejestru& mojBlad) {
        // Queued items first, in the order pozycje gives them, then the extras.
        for (const PozycjaKolejki& x : kolejka.pozycje() + dodatkowe) {
            const std::optional<WynikPozycji> wynik = rejestr.zapiszPozycje(x);
            // An item leaves the outbox once the register has settled it (stored or unknown
            // central), or when the register is read-only and would never take it; an ambiguous
            // item stays until its site is chosen.
            if ((wynik && wynik->stan != WynikPozycji::Niejednoznaczna) ||
                (!wynik && rejestr.blad().rodzaj == RodzajBledu::TylkoDoOdczytu))
                kolejka.usun(x);
            // The outcome and error of the item with key klucz are kept for the caller.
            if (x.klucz == klucz) {
                moj = wynik;
                mojBlad = rejestr.blad();
            }
            // A register that stopped answering takes nothing more now.
            if (!wynik && rejestr.blad().rodzaj == RodzajBledu::Polaczenie) {
                // If the connection dropped before the caller's own item was reached, that error
                // stands as its reason.
                if (!moj)
                    mojBlad = rejestr.blad();
                break;
            }
        }
    }

    // `rejestr przygotuj` and `rejestr stan`.
    void rejestr() {
        // Both subcommands use the same register settings, command-line overrides included.
        const UstawieniaRejestru u = ustawieniaRejestru();
        if (o_.podpolecenie == QStringLiteral("przygotuj")) {
            // --sql only prints the preparation SQL, in the JSON field or on stdout, and contacts
            // no server.
            if (o_.sql) {
                if (o_.json)
                    wynik_[QStringLiteral("sql")] = SqlPrzygotowania();
                else
                    naStdout(SqlPrzygotowania().toUtf8());
                koniec(WyjscieSukces);
                return;
            }
            QStringList kroki;
            BladRejestru blad;
            wynik_[QStringLiteral("rejestr")] = OpisUstawienRejestru(u);
            // kroki lists the steps done so far, which are reported on failure as well.
            if (!PrzygotujRejestr(u, kroki, blad)) {
                wynik_[QStringLiteral("kroki")] = QJsonArray::fromStringList(kroki);
                // Connection errors give 3, other failures of the kind RodzajBledu::Inny give 1,
                // and anything else gives 2.
                koniec(blad.rodzaj == RodzajBledu::Polaczenie ? WyjscieBrakCentrali
                       : blad.rodzaj == RodzajBledu::Inny     ? WyjscieNieudanyTransfer
                                                              : WyjscieZleArgumenty,
                       blad.tekst);
                return;
            }
            wynik_[QStringLiteral("kroki")] = QJsonArray::fromStringList(kroki);
            if (!o_.json)
                naStdout((QStringLiteral("Rejestr obiektów (%1) przygotowany:\n").arg(OpisUstawienRejestru(u)) +
                          QStringLiteral("- ") + kroki.join(QStringLiteral("\n- ")) + QLatin1Char('\n'))
                             .toUtf8());
            koniec(WyjscieSukces);
            return;
        }
        // stan
        Rejestr r;
        wynik_[QStringLiteral("rejestr")] = OpisUstawienRejestru(u);
        // The number waiting is recorded before any connection, so a failed stan still reports it.
        wynik_[QStringLiteral("w_kolejce")] = KolejkaRejestru(katalogi_.praca).ile();
        // No register yet counts as no line (code 3), and no file is created.
        if (!rejestrIstnieje(u)) {
            wynik_[QStringLiteral("polaczony")] = false;
            koniec(WyjscieBrakCentrali, QStringLiteral("Rejestru obiektów jeszcze nie ma (%1).")
                                            .arg(OpisUstawienRejestru(u)));
            return;
        }
        if (!r.polacz(u)) {
            wynik_[QStringLiteral("polaczony")] = false;
            koniec(WyjscieBrakCentrali, r.blad().tekst);
            return;
        }
        // What waits from earlier commands (a register that did not answer then, a command
        // killed before it stored its version) is stored first.
        KolejkaRejestru kolejka(katalogi_.praca);
        std::optional<WynikPozycji> nic;
        BladRejestru bladKolejki;
        // An empty key here marks no item as the caller's own; only the side effect of emptying
        // the outbox is wanted.
        oproznijKolejke(r, kolejka, {}, QString(), nic, bladKolejki);
        // Counted again after the flush, so the result shows what is still waiting.
        wynik_[QStringLiteral("w_kolejce")] = kolejka.ile();
        // The encryption becomes one of three words used in JSON and, reworded, in the text below.
        const QString szyfrowanie = r.szyfrowanie() == Szyfrowanie::Tls    ? QStringLiteral("tls")
                                    : r.szyfrowanie() == Szyfrowanie::Brak ? QStringLiteral("brak")
                                                                           : QStringLiteral("nie_dotyczy");
        wynik_[QStringLiteral("polaczony")] = true;
        wynik_[QStringLiteral("szyfrowanie")] = szyfrowanie;
        wynik_[QStringLiteral("tryb_ssl")] = TrybSslWUzyciu(u);
        wynik_[QStringLiteral("uzytkownik")] = r.uzytkownikBazy();
        wynik_[QStringLiteral("tylko_do_odczytu")] = r.tylkoDoOdczytu();
        wynik_[QStringLiteral("schemat")] = r.schemat();
        if (!o_.json) {
            // The first .arg fills %1–%4 at once; the later ones fill %5 with the schema and %6
            // with the queue count.
            QString t = QStringLiteral("Rejestr: %1\nUżytkownik: %2%3\nSzyfrowanie: %4\nUkład: "
                                       "wersja %5\nCzeka na zapis: %6\n")
                            .arg(OpisUstawienRejestru(u), r.uzytkownikBazy(),
                                 r.tylkoDoOdczytu() ? QStringLiteral(" (tylko do odczytu)") : QString(),
                                 szyfrowanie == QLatin1String("tls")
                                     ? QStringLiteral("TLS (%1)").arg(TrybSslWUzyciu(u))
                                 : szyfrowanie == QLatin1String("brak") ? QStringLiteral("brak")
                                                                        : QStringLiteral("nie dotyczy"))
                            .arg(r.schemat())
                            .arg(kolejka.ile());
            // A TLS mode judged weak by TrybSslSlaby adds a warning line.
            if (TrybSslSlaby(u))
                t += QStringLiteral("UWAGA: tryb %1 nie sprawdza, czy to serwer firmy.\n")
                         .arg(TrybSslWUzyciu(u));
            naStdout(t.toUtf8());
        }
        koniec(WyjscieSukces);
    }

    // The device the line goes through: the one given, or what the port number leads to.
    QString urzadzenieLinii() const {
        // The same lookup the engine's port number goes through, with the explicit device winning
        // when set.
        return UrzadzenieLinii(katalogi_.praca, port_, urzadzenie_);
    }

    // Why the line did not open, in words for the user.
    QString przyczynaBrakuLinii(const QString& u) const {
        // For a network address the engine's last line error is the best reason there is.
        if (JestAdresemSieciowym(u)) {
            const QString blad = silnik_->stan().bladLinii;
            return blad.isEmpty() ? QStringLiteral("Nie można połączyć się z %1.").arg(u)
                                  : blad;
        }
        // A path that is plainly not a serial port is said as such first.
        if (const std::optional<QString> t = nieJestPortem(u))
            return *t;
        // Otherwise the port is examined in this program's environment, and the reason
        // KomunikatBrakuPortu gives is used when there is one.
        if (const std::optional<QString> t =
                KomunikatBrakuPortu(ZbadajPort(u, SrodowiskoTegoProgramu()), WskazowkaLinii))
            return *t;
        // Last resort: the device name plus the engine's error, if any.
        const QString blad = silnik_->stan().bladLinii;
        return blad.isEmpty() ? QStringLiteral("Nie można otworzyć urządzenia %1.").arg(u)
                              : QStringLiteral("Nie można otworzyć urządzenia %1: %2").arg(u, blad);
    }

    // A path that is there but is no serial port (a file, a folder, /dev/null): said as such,
    // rather than which programs hold it open.
    static std::optional<QString> nieJestPortem(const QString& u) {
        // The decoded name is encoded back for the system calls, so a non-faithful name may fail
        // stat here and be left to the later checks.
        const QByteArray n = QFile::encodeName(u);
        struct stat st {};
        // A path that cannot be inspected is left to the next checks.
        if (::stat(n.constData(), &st) != 0)
            return std::nullopt;
        QString co;
        if (S_ISDIR(st.st_mode)) {
            co = QStringLiteral("%1 to folder, nie port szeregowy.");
        } else if (S_ISREG(st.st_mode)) {
            co = QStringLiteral("%1 to zwykły plik, nie port szeregowy.");
        } else if (S_ISCHR(st.st_mode)) {
            // A character device is opened non-blocking and without becoming the controlling
            // terminal, only to ask isatty; an open that fails is left to the later checks.
            const int fd = ::open(n.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return std::nullopt;
            // A character device that is a tty may be a serial port, so no reason is given for it
            // here.
            const bool terminal = ::isatty(fd) == 1;
            ::close(fd);
            // A tty is left to the later checks, which look at who holds it.
            if (terminal)
                return std::nullopt;
            co = QStringLiteral("%1 nie jest portem szeregowym.");
        } else {
            // Sockets, FIFOs, block devices and other kinds are not serial ports either.
            co = QStringLiteral("%1 nie jest portem szeregowym.");
        }
        return co.arg(u) + QLatin1Char('\n') + WskazowkaLinii;
    }

    // The number of the central the transfer is filed under: the one it said, else the one the
    // command names (--centrala, or the register's for --obiekt); empty when none.
    QString numerNazwany() const {
        // --centrala wins over the site's registered number; the two options exclude each other
        // anyway.
        if (!o_.centrala.isEmpty())
            return o_.centrala;
        return centralaObiektu_ ? centralaObiektu_->numer : QString();
    }

    // Runs after the opening exchange: it reads the line's state and either ends the command or
    // starts the conversation itself.
    void poOtwarciu() {
        const StanSilnika& s = silnik_->stan();
        // The opening's only message says the download mode, which the command tells its way.
        dialogi_.wez();
        // The central's number and the line's state go into the result whatever happens next.
        wynik_[QStringLiteral("centrala")] = s.numerCentrali;
        wynik_[QStringLiteral("tryb")] = slowoLinii(s.linia);
        // A signal during the opening stops here, before anything is sent.
        if (sygnal_ != 0) {
            koniec(WyjscieSukces, QStringLiteral("Niczego nie wysłano do centrali."));
            return;
        }
        // Each failed line state ends with code 3 and its own reason.
        if (s.linia == StanLinii::BrakLinii) {
            koniec(WyjscieBrakCentrali, przyczynaBrakuLinii(urzadzenieLinii()));
            return;
        }
        if (s.linia == StanLinii::Obca) {
            koniec(WyjscieBrakCentrali,
                   KomunikatObcejOdpowiedzi +
                       QStringLiteral(": to nie jest odpowiedź centrali (zakłócenia, zła "
                                      "prędkość konwertera albo centrala jeszcze przesyła "
                                      "konfigurację). Nic nie zostało wysłane."));
            return;
        }
        if (s.linia == StanLinii::Milczy) {
            koniec(WyjscieBrakCentrali,
                   QStringLiteral("Brak urządzenia: centrala nie odpowiada."));
            return;
        }
        // Nothing goes to a central that is not the one meant.
        if (!centralaObiektuPotwierdzona(s.numerCentrali))
            return;
        // With --centrala, an empty number (download mode) passes unconfirmed; only a different
        // number stops the command.
        if (!o_.centrala.isEmpty()) {
            wynik_[QStringLiteral("numer_potwierdzony")] = s.numerCentrali == o_.centrala;
            // A central in download mode gives no number, so it passes this check.
            if (!s.numerCentrali.isEmpty() && s.numerCentrali != o_.centrala) {
                koniec(WyjscieBrakCentrali,
                       QStringLiteral("Na linii odpowiada centrala nr %1, a podano --centrala %2. "
                                      "Niczego nie wysłano.")
                           .arg(s.numerCentrali, o_.centrala));
                return;
            }
        }
        // stan sends nothing, so a shared number does not need to be told apart for it.
        if (o_.polecenie != QStringLiteral("stan") && !numerJednoznaczny(s.numerCentrali))
            return;
        // stan ends here with a one-line answer, and never starts a conversation.
        if (o_.polecenie == QStringLiteral("stan")) {
            const QString nr = s.numerCentrali.isEmpty()
                                   ? QStringLiteral("Centrala")
                                   : QStringLiteral("Centrala nr ") + s.numerCentrali;
            const QString tekst = s.linia == StanLinii::Gotowa
                                      ? nr + QStringLiteral(" jest gotowa do zmian konfiguracji")
                                      : nr + QStringLiteral(" nie jest w opcji Downloadingu");
            if (!o_.json)
                naStdout((tekst + QLatin1Char('\n')).toUtf8());
            koniec(WyjscieSukces);
            return;
        }
        rozmowa();
    }

    void rozmowa() {
        const QString& p = o_.polecenie;
        // The result is shared by the work and the callback, so it outlives this function.
        auto wynik = std::make_shared<WynikRozmowy>();
        // The work gets the model as read-only shared data.
        std::shared_ptr<const Konfiguracja> model = model_;
        Rozmowa rodzaj = Rozmowa::Konfiguracja;
        Silnik::Praca praca;
        if (p == QStringLiteral("nadaj")) {
            praca = [wynik, model](KontekstRozmowy& k) { *wynik = RozmowaNadawania(k, model); };
        } else if (p == QStringLiteral("odczyt")) {
            rodzaj = Rozmowa::Odczyt;
            praca = [wynik, model](KontekstRozmowy& k) { *wynik = RozmowaOdczytu(k, model); };
        } else if (p == QStringLiteral("porownaj")) {
            rodzaj = Rozmowa::Porownanie;
            praca = [wynik, model](KontekstRozmowy& k) { *wynik = RozmowaPorownania(k, model); };
        } else if (p == QStringLiteral("nazwy")) {
            rodzaj = Rozmowa::Nazwy;
            praca = [wynik, model](KontekstRozmowy& k) { *wynik = RozmowaNazw(k, model); };
        } else {
            // Only terminal reaches this branch: stan ends in poOtwarciu, and raport and rejestr
            // never start the engine.
            rodzaj = Rozmowa::Terminal;
            WyborTerminala wybor = o_.terminal;
            // The terminal's port comes from terminalPort_, which ustalLinie set.
            wybor.numerPortu = terminalPort_;
            praca = [wynik, model, wybor](KontekstRozmowy& k) {
                *wynik = RozmowaTerminala(k, model, wybor);
            };
        }
        // Tells przerwij that a conversation is under way, so a signal prints the notice that it
        // is ending.
        rozmowaZlecona_ = true;
        // poRozmowie gets the filled-in result once the engine is done.
        silnik_->zlec(rodzaj, std::move(praca), [this, wynik] { poRozmowie(*wynik); });
    }

    void poRozmowie(const WynikRozmowy& wynik) {
        widok_.zakoncz();
        // A central in its download mode says no number: the transfer is filed under the one the
        // command names, and the result says it was named, not confirmed.
        WynikRozmowy w = wynik;
        // A number given by the central counts as confirmed; a blank one is replaced below by the
        // named one when there is one.
        const bool potwierdzony = !w.numerCentrali.trimmed().isEmpty();
        // With no named number either, the number stays empty.
        if (!potwierdzony && !numerNazwany().isEmpty()) {
            w.numerCentrali = numerNazwany();
            wynik_[QStringLiteral("numer_potwierdzony")] = false;
        }
        // A stop by the engine's own flag or by a signal both keep read data from being written.
        const bool przerwana = w.przerwano || sygnal_ != 0;
        wynik_[QStringLiteral("centrala")] = w.numerCentrali;
        wynik_[QStringLiteral("ramki_bez_odpowiedzi")] = w.wpis.ramkiBezOdpowiedzi;
        // The duration is stored as a double because QJsonValue has no 64-bit integer constructor.
        wynik_[QStringLiteral("czas_ms")] = double(w.wpis.czasTrwaniaMs);
        wynik_[QStringLiteral("tryb")] = slowoLinii(silnik_->stan().linia);
        if (w.przerwano)
            wynik_[QStringLiteral("przerwano")] = true;
        // Journalled as the windows journal it: a transfer that began, with its snapshot.
        if (w.rozpoczeta) {
            // A copy, so the snapshot's name can be added before the entry is journalled.
            WpisDziennika wpis = w.wpis;
            // zapiszMigawke's result: none means no snapshot was due, an empty string means it
            // failed, and anything else is the snapshot's file.
            if (const std::optional<QString> m = ewidencja_.zapiszMigawke(w)) {
                if (m->isEmpty())
                    naStderr(QStringLiteral("Nie można zapisać historii: %1\n")
                                 .arg(QDir::toNativeSeparators(ewidencja_.katalogHistorii())));
                else
                    pliki_.append(*m);
                // The entry records the snapshot's name, which is empty after a failure.
                wpis.migawka = *m;
            }
            // Journalled after the snapshot so the entry can name it; then the register gets its
            // version.
            if (!ewidencja_.zapiszWpis(wpis, w.numerCentrali, w.koniec))
                naStderr(QStringLiteral("Nie można zapisać dziennika: %1\n")
                             .arg(QDir::toNativeSeparators(ewidencja_.sciezkaDziennika())));
            // The register of sites gets its version as the windows' transfers give it.
            doRejestru(w, wpis, potwierdzony);
        }
        const QString& p = o_.polecenie;
        // The windows' advice after a failed read is about the editor; here a file is at stake.
        QString komunikat = w.niepowodzenie;
        // The windows' failure text keeps only its first paragraph (up to a blank CRLF line),
        // followed by a note on the file and the central.
        if ((p == QStringLiteral("odczyt") || p == QStringLiteral("porownaj")) && !komunikat.isEmpty())
            komunikat = komunikat.section(QStringLiteral("\r\n\r\n"), 0, 0).trimmed() +
                        QLatin1Char('\n') +
                        (p == QStringLiteral("odczyt")
                             ? QStringLiteral("Pliku %1 nie zapisano. Centrala zachowuje swoją "
                                              "konfigurację; odczyt niczego w niej nie zmienia.")
                                   .arg(o_.plik)
                             : QStringLiteral("Odczyt niczego nie zmienia w centrali."));
        // What was read, whole and not stopped: the settings file and the names file beside it.
        if (p == QStringLiteral("odczyt") && w.model && w.pomyslnie && !przerwana) {
            // Written only when the read succeeded, produced a model and was not stopped;
            // otherwise the existing files are left as they were.
            Konfiguracja odczytana = *w.model;
            const QByteArray kwr = plikNatywny();
            const QByteArray naz = nazwyObokNatywnie(kwr);
            // Settings first, then names; a failure stops before the names file, so a settings
            // file may be written without its names.
            for (const QByteArray& plik : {kwr, naz}) {
                // zapisz goes through a temporary file when the name is not faithful; the lambda
                // picks the writer by which of the two names it got.
                const bool ok = natywne_.zapisz(plik, [&](const QString& sciezka) {
                    return plik == kwr ? ZapiszUstawienia(odczytana, sciezka)
                                       : ZapiszPlikNazw(odczytana, sciezka);
                });
                // Failing to write a file counts as a file problem, code 2.
                if (!ok) {
                    koniec(WyjscieZleArgumenty, QStringLiteral("Nie można zapisać pliku %1.")
                                                    .arg(QFile::decodeName(plik)));
                    return;
                }
                pliki_.append(QFile::decodeName(plik));
            }
        }
        bool rozne = false;
        // Differences are shown only when the read-back was accepted.
        if (p == QStringLiteral("porownaj") && w.porownanie && w.odczyt.przyjety) {
            const QStringList linie = LiniePorownania(w.porownanie->porownanie);
            // Any difference turns a successful compare into WyjscieRozne (4).
            rozne = !w.porownanie->porownanie.roznice.isEmpty();
            if (o_.json)
                wynik_[QStringLiteral("roznice")] = QJsonArray::fromStringList(linie);
            else
                naStdout(TekstRoznic(linie));
        }
        // The order of the tests decides the code: not started, or no central without success,
        // gives 3; any other failure gives 1; differences give 4; everything else gives 0.
        int kod = WyjscieSukces;
        // A run that never started counts as no central, even when no flag says so.
        if (!w.rozpoczeta || (w.brakCentrali && !w.pomyslnie))
            kod = WyjscieBrakCentrali;
        else if (!w.pomyslnie)
            kod = WyjscieNieudanyTransfer;
        else if (rozne)
            kod = WyjscieRozne;
        // A failure with no message of its own uses the journal's result text.
        if (komunikat.isEmpty() && kod != WyjscieSukces && kod != WyjscieRozne)
            komunikat = w.wpis.wynik;
        // On success without --json the status text is printed (except for porownaj); a success or
        // a difference otherwise prints no message, the differences having already gone out.
        if (kod == WyjscieSukces && p != QStringLiteral("porownaj") && !o_.json)
            komunikat = naTerminal(w.wpis.wynik);
        else if (kod == WyjscieSukces || kod == WyjscieRozne)
            komunikat.clear();
        // A terminal that did not open is told as a line of the command's is.
        if (p == QStringLiteral("terminal") && !w.terminal.portOtwarty) {
            // The terminal's own failure message is dropped, and the line's reason is given in its
            // place.
            dialogi_.wez();
            komunikat = przyczynaBrakuLinii(UrzadzenieLinii(katalogi_.praca, terminalPort_, urzadzenie_)) +
                        QStringLiteral("\nNic nie zostało wysłane do terminala.");
        }
        koniec(kod, komunikat);
    }

    // A status text of the windows as a terminal shows it: the date and the time of a read-back
    // ("14.12.2026 , 11:10:07", the status line's own form) without the space before the comma.
    static QString naTerminal(QString tekst) {
        // The date is captured and put back, followed directly by ", ".
        static const QRegularExpression data(QStringLiteral("(\\d{2}\\.\\d{2}\\.\\d{4}) , "));
        return tekst.replace(data, QStringLiteral("\\1, "));
    }

    void raport() {
        Konfiguracja k;
        // raport reads the settings file with no line and no engine.
        const WynikWczytaniaUstawien u = WczytajUstawieniaZPliku(k, natywne_.doOdczytu(plikNatywny()));
        if (!u.pelny()) {
            koniec(WyjscieZleArgumenty, KomunikatWczytaniaUstawien(u, o_.plik));
            return;
        }
        // One time from the clock is used for both the header and the document, so they agree.
        const QDateTime chwila = zegar_.czasLokalny();
        const Dokument d = DokumentRaportu(
            LinieRaportu(k, PolaZModelu(k), NaglowekNa(QString(), chwila)), QString(), chwila);
        const QString pdf = QFile::decodeName(pdfNatywny());
        // The PDF name was checked in wyjsciaZapisywalne; writing can still fail, which gives code
        // 2.
        if (!natywne_.zapisz(pdfNatywny(), [&d](const QString& sciezka) { return ZapiszDokumentPdf(sciezka, d); })) {
            koniec(WyjscieZleArgumenty, QStringLiteral("Nie można zapisać pliku %1.").arg(pdf));
            return;
        }
        pliki_.append(pdf);
        if (!o_.json)
            naStderr(QStringLiteral("Raport zapisano w pliku %1\n").arg(pdf));
        koniec(WyjscieSukces);
    }

    // A copy of the options, which this object keeps for its whole run.
    OpcjeWiersza o_;
    Katalogi katalogi_;
    Ewidencja ewidencja_;
    ZegarSystemowy zegar_;
    DialogiWiersza dialogi_;
    WidokWiersza widok_;
    // The demo central, when used, lives as long as the command, so its device stays available to
    // the engine.
    std::unique_ptr<CentralaPokazowa> pokaz_;
    // Absent until start gets past the checks; przerwij goes by this to know whether anything can
    // have been sent.
    std::unique_ptr<Silnik> silnik_;
    // Shared with the conversations, which keep their own reference.
    std::shared_ptr<Konfiguracja> model_;
    // Empty when the line is a port number.
    QString urzadzenie_;
    // 0 until ustalLinie picks a line.
    int port_ = 0;
    // The terminal's port number for rozmowa, set from port_ in ustalLinie unless --port-terminala
    // was given.
    int terminalPort_ = 1;
    // The site's central of --obiekt, and the register it is in.
    std::optional<Centrala> centralaObiektu_;
    QString obiektKod_;
    // The register's identifier, filed with the version alongside the central's id.
    QString rejestrId_;
    int kod_ = WyjscieSukces;
    // The JSON result, built up as the command goes and printed once by koniec.
    QJsonObject wynik_;
    // Files the command wrote (snapshots, read files, the PDF), for the JSON field "pliki".
    QJsonArray pliki_;
    // Declared last, so it is destroyed first and its descriptors close before the other members
    // go.
    PlikiNatywne natywne_;
    int sygnal_ = 0;              // the signal that stopped the command; 0: none
    bool zakonczone_ = false;     // the outcome is told; the loop ends
    bool rozmowaZlecona_ = false; // the transfer is queued or runs
    bool poczatekPokazany_ = false;
};

} // namespace

namespace {

// Which commands an option belongs to.
enum : unsigned {
    // Each bit is 1u << index of the command in Polecenia, which is the value bitPolecenia
    // computes.
    NaStan = 1u << 0,
    NaNadaj = 1u << 1,
    NaOdczyt = 1u << 2,
    NaPorownaj = 1u << 3,
    NaNazwy = 1u << 4,
    NaTerminal = 1u << 5,
    NaRaport = 1u << 6,
    NaRejestr = 1u << 7,
    // Every command that opens a line: all but raport and rejestr.
    NaLinie = NaStan | NaNadaj | NaOdczyt | NaPorownaj | NaNazwy | NaTerminal,
    // The line commands except stan, which transfers nothing.
    NaTransfer = NaNadaj | NaOdczyt | NaPorownaj | NaNazwy | NaTerminal,
    // All eight command bits.
    NaKazde = 0xFFu,
};

// nazwa is matched exactly; zWartoscia says whether a value follows; polecenia is the mask of
// commands that take the option.
struct OpisOpcji {
    const char* nazwa;
    bool zWartoscia;
    unsigned polecenia;
};

// Every option of the command line. The register's server is named for rejestr, and for the
// commands that reach the register (--obiekt, a transfer's version).
const OpisOpcji OpcjeWierszaPolecen[] = {
    {"--help", false, NaKazde},
    {"-h", false, NaKazde},
    {"--json", false, NaKazde},
    {"--port", true, NaLinie},
    {"--urzadzenie", true, NaLinie},
    {"--obiekt", true, NaLinie},
    {"--inna-centrala", false, NaLinie},
    {"--centrala", true, NaTransfer},
    {"--centrala-pokazowa", false, NaLinie},
    {"--bez-opoznien", false, NaLinie},
    {"--tryb-downloadingu", false, NaLinie},
    {"--bez-trybu-downloadingu", false, NaLinie},
    {"--serwer", true, NaLinie | NaRejestr},
    {"--port-serwera", true, NaLinie | NaRejestr},
    {"--baza", true, NaLinie | NaRejestr},
    {"--uzytkownik", true, NaLinie | NaRejestr},
    {"--sslmode", true, NaLinie | NaRejestr},
    {"--ca", true, NaLinie | NaRejestr},
    {"--sql", false, NaRejestr},
    {"--pdf", true, NaRaport},
    {"--strefy", false, NaTerminal},
    {"--linie", false, NaTerminal},
    {"--grupy", false, NaTerminal},
    {"--alarmy", false, NaTerminal},
    {"--wszystkie", false, NaTerminal},
    {"--predkosc", true, NaTerminal},
    {"--port-terminala", true, NaTerminal},
};

// A linear search; null means the option is unknown, which CzytajArgumenty answers with a
// suggestion.
const OpisOpcji* opisOpcji(const QString& nazwa) {
    for (const OpisOpcji& o : OpcjeWierszaPolecen)
        if (nazwa == QLatin1String(o.nazwa))
            return &o;
    return nullptr;
}

// "raport" is at index 6, so it gets 1u << 6 = NaRaport; a word not in the list gets 0, which
// matches no option.
unsigned bitPolecenia(const QString& polecenie) {
    const int i = Polecenia.indexOf(polecenie);
    return i < 0 ? 0u : 1u << i;
}

// Polish letters as their plain ones: "porównaj" is a slip for "porownaj".
QString bezZnakowDiakrytycznych(const QString& s) {
    // The two strings pair letters by position, so they must keep the same length and order.
    static const QString z = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString na = QStringLiteral("acelnoszzACELNOSZZ");
    QString w = s;
    for (QChar& c : w) {
        const int i = z.indexOf(c);
        if (i >= 0)
            c = na[i];
    }
    // Lowered after mapping, so "PORÓWNAJ" and "porownaj" compare equal.
    return w.toLower();
}

// Edits between two words: a letter added, dropped, changed, or two neighbours swapped.
int odleglosc(const QString& a, const QString& b) {
    // A full (n+1)×(m+1) table; row 0 and column 0 hold the cost of building a word from nothing.
    const int n = int(a.size()), m = int(b.size());
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    for (int i = 0; i <= n; ++i)
        d[size_t(i)][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][size_t(j)] = j;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            const size_t I = size_t(i), J = size_t(j);
            // A matching letter costs nothing; anything else costs one edit.
            const int koszt = a[i - 1] == b[j - 1] ? 0 : 1;
            d[I][J] = std::min({d[I - 1][J] + 1, d[I][J - 1] + 1, d[I - 1][J - 1] + koszt});
            // Two neighbours swapped count as one edit: "stna" against "stan" costs 1, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[I][J] = std::min(d[I][J], d[I - 2][J - 2] + 1);
        }
    return d[size_t(n)][size_t(m)];
}

} // namespace

// Returns the candidate closest to slowo, or an empty string when none is close enough.
QString NajblizszeSlowo(const QString& slowo, const QStringList& slowa) {
    const QString s = bezZnakowDiakrytycznych(slowo);
    QString najblizsze;
    // Only distances of 0, 1 or 2 can win; on a tie the earlier candidate stays, because the test
    // is strict.
    int najmniej = 3;
    for (const QString& k : slowa) {
        const int d = odleglosc(s, bezZnakowDiakrytycznych(k));
        // The distance must also be at most half the typed word's length, so "x" matches nothing
        // unless equal, and "nadj" (length 4, distance 1 to "nadaj") is accepted.
        if (d < najmniej && 2 * d <= int(s.size())) {
            najmniej = d;
            najblizsze = k;
        }
    }
    return najblizsze;
}

// True when every argument is a Qt window option or --centrala-pokazowa, so the windows can start;
// an empty list also gives true.
bool SaOpcjamiOkien(const QStringList& a) {
    // Qt's options for a program with windows (QGuiApplication's and QApplication's), with one
    // dash or two; those with a value take it as the next argument, or after "=".
    static const QStringList zWartoscia = {
        QStringLiteral("platform"),     QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"),
        QStringLiteral("display"),      QStringLiteral("geometry"),
        QStringLiteral("name"),         QStringLiteral("title"),
        QStringLiteral("style"),        QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("dialogs"),
        QStringLiteral("fontengine")};
    static const QStringList bezWartosci = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                            QStringLiteral("nograb"), QStringLiteral("dograb"),
                                            QStringLiteral("sync")};
    // Any other word, a bare "-", or "--" means this is a command line, not window options.
    for (int i = 0; i < a.size(); ++i) {
        const QString& s = a[i];
        // The one program option the windows take as well.
        if (s == QStringLiteral("--centrala-pokazowa"))
            continue;
        if (!s.startsWith(QLatin1Char('-')) || s == QStringLiteral("-") || s == QStringLiteral("--"))
            return false;
        // One or two leading dashes are accepted alike: "-style" and "--style" both give "style".
        QString nazwa = s.mid(s.startsWith(QStringLiteral("--")) ? 2 : 1);
        const int rownasie = nazwa.indexOf(QLatin1Char('='));
        // "name=value" is accepted only for options that take a value; a flag such as "reverse=1"
        // is rejected.
        if (rownasie >= 0) {
            if (!zWartoscia.contains(nazwa.left(rownasie)))
                return false;
            continue;
        }
        if (bezWartosci.contains(nazwa))
            continue;
        // A value option as the last argument has no value, so the list is not taken as window
        // options.
        if (!zWartoscia.contains(nazwa) || i + 1 >= a.size())
            return false;
        ++i;
    }
    return true;
}

// The help text, printed by WykonajPolecenie as text or inside the JSON result.
QString PomocWiersza() {
    return QStringLiteral(
        "Użycie: diz256 [POLECENIE [OPCJE] [--] [PLIK]]\n"
        "Bez argumentów uruchamia okna konfiguratora; także z samymi opcjami okien:\n"
        "--centrala-pokazowa i opcjami Qt (-platform NAZWA, -display EKRAN, -style STYL,\n"
        "-reverse...). Inne argumenty to polecenie: nieznane kończy się kodem 2.\n"
        "\n"
        "Polecenia:\n"
        "  stan                  otwiera linię, rozpoznaje centralę i pyta ją o stan:\n"
        "                        numer centrali i czy jest w opcji Downloadingu\n"
        "  nadaj PLIK.kwr        nadaje konfigurację z pliku ustawień do centrali\n"
        "  odczyt PLIK.kwr       odczytuje konfigurację z centrali do pliku ustawień\n"
        "                        i pliku nazw obok niego (PLIK.naz)\n"
        "  porownaj PLIK.kwr     porównuje konfigurację centrali z plikiem ustawień\n"
        "                        (i plikiem nazw obok niego) i wypisuje różnice\n"
        "  nazwy PLIK.naz        nadaje nazwy i numery zastępcze do centrali\n"
        "  terminal PLIK.naz     nadaje nazwy do terminala REZO-16\n"
        "  raport PLIK.kwr --pdf WYJ.pdf\n"
        "                        zapisuje raport konfiguracji w pliku PDF (bez linii)\n"
        "  rejestr stan          mówi, gdzie jest rejestr obiektów, czy połączenie jest\n"
        "                        szyfrowane, kim jest użytkownik i co czeka na zapis\n"
        "  rejestr przygotuj     przygotowuje bazę PostgreSQL dla zespołu (jako\n"
        "                        superużytkownik serwera): grupy diz256_administrator,\n"
        "                        diz256_instalator i diz256_odczyt, ich uprawnienia,\n"
        "                        tabele rejestru; z --sql tylko wypisuje SQL\n"
        "Plik, do którego polecenie pisze (odczyt, raport), sprawdza się przed rozmową\n"
        "z centralą: folder musi istnieć i przyjmować zapis.\n"
        "\n"
        "Linia do centrali (jedna z czterech; bez żadnej: port wybrany w oknach programu):\n"
        "  --port N              port N, jak w oknach (mapa UrzadzeniaCOM.cfg, /dev/ttyS<N-1>)\n"
        "  --urzadzenie ŚCIEŻKA  urządzenie szeregowe, np. /dev/ttyUSB0\n"
        "                        albo adres sieciowy: tcp://HOST:PORT (surowe TCP),\n"
        "                        rfc2217://HOST:PORT (telnet RFC 2217); ?zapas=MS na\n"
        "                        końcu wydłuża każde oczekiwanie (domyślnie 300 ms)\n"
        "  --obiekt KOD          linia centrali obiektu KOD z rejestru obiektów (kod bez\n"
        "                        względu na wielkość liter); centrala, która poda inny\n"
        "                        numer niż w rejestrze, nie dostaje niczego (kod 3)\n"
        "  --inna-centrala       z --obiekt: mimo innego numeru centrali działaj dalej\n"
        "  --centrala-pokazowa   wbudowana centrala pokazowa (do prób i testów)\n"
        "  --bez-opoznien        centrala pokazowa odpowiada bez tempa 2400 bodów\n"
        "  --tryb-downloadingu   centrala pokazowa w opcji Downloadingu (jak z klawiatury);\n"
        "                        pamięta to do następnych uruchomień\n"
        "  --bez-trybu-downloadingu\n"
        "                        centrala pokazowa poza opcją Downloadingu\n"
        "\n"
        "Numer centrali:\n"
        "  --centrala NNNN       centrala na linii ma numer NNNN (cztery cyfry); dziennik\n"
        "                        i historia zapisują transfer pod tym numerem. Centrala\n"
        "                        poza opcją Downloadingu podaje swój numer (inny niż NNNN:\n"
        "                        niczego nie wysłano, kod 3); w opcji Downloadingu nie\n"
        "                        podaje go wcale, więc bez --centrala i bez --obiekt\n"
        "                        transfer trafia do historii „nieznana”\n"
        "\n"
        "Opcje terminala (polecenie terminal):\n"
        "  --strefy --linie --grupy --alarmy   co wysłać (bez żadnej: wszystkie rodzaje)\n"
        "  --wszystkie           wszystkie nazwy, nie tylko zmienione\n"
        "  --predkosc N          9600, 19200, 28800 albo 57600 (domyślnie 9600)\n"
        "  --port-terminala N    port terminala (domyślnie port linii)\n"
        "\n"
        "Rejestr obiektów (bez nich: ustawienia z okien, plik rejestr.cfg):\n"
        "  --serwer HOST         serwer PostgreSQL (nazwa, adres albo folder gniazda)\n"
        "  --port-serwera N      jego port (domyślnie 5432)\n"
        "  --baza NAZWA          baza rejestru\n"
        "  --uzytkownik ROLA     użytkownik serwera (hasło: ~/.pgpass)\n"
        "  --sslmode TRYB        verify-full (domyślny dla serwera w sieci), verify-ca,\n"
        "                        require, prefer, disable\n"
        "  --ca PLIK             certyfikat urzędu (CA), którym sprawdza się serwer\n"
        "\n"
        "Inne:\n"
        "  --json                jeden wynik w JSON na standardowym wyjściu, także przy\n"
        "                        błędzie (z kodem wyjścia i komunikatem)\n"
        "  --help                ten opis\n"
        "  --                    koniec opcji: dalej już tylko polecenie i plik\n"
        "Wartość opcji to następny argument albo to, co po „=”: --pdf=-raport.pdf.\n"
        "Następny argument zaczynający się od „-” nie jest wartością, tylko błędem.\n"
        "Opcja, która nie dotyczy polecenia, jest błędem (kod 2).\n"
        "\n"
        "Kody wyjścia:\n"
        "  0  sukces (porownaj: konfiguracje są takie same)\n"
        "  1  transfer nieudany (centrala odmówiła, nie odpowiedziała na ramkę, odczyt błędny)\n"
        "  2  złe argumenty albo plik, którego nie można odczytać lub zapisać\n"
        "  3  brak linii (port się nie otwiera, jest zajęty) albo centrala milczy lub nie jest\n"
        "     w opcji Downloadingu; z --obiekt także: rejestr obiektów nie odpowiada albo\n"
        "     centrala podała inny numer niż w rejestrze\n"
        "  4  porownaj: konfiguracja centrali różni się od pliku\n"
        "  129, 130, 143\n"
        "     przerwano sygnałem SIGHUP, SIGINT (Ctrl-C) albo SIGTERM: rozmowa z centralą\n"
        "     kończy się jak przyciskiem przerwania, dziennik zapisuje przerwanie i czas\n"
        "     trwania; drugi sygnał kończy program od razu (z tym samym kodem)\n"
        "Transfer udany z centralą, którą zna rejestr obiektów, dodaje do niego swoją\n"
        "wersję (gdy rejestr nie odpowiada: czeka ona w kolejce na tym komputerze).\n");
}

// natywne, when given, holds the raw bytes of each argument at the same index as a, so file names
// that are not faithful keep their exact bytes.
std::optional<OpcjeWiersza> CzytajArgumenty(const QStringList& a, QString& blad,
                                            const QList<QByteArray>& natywne) {
    OpcjeWiersza o;
    if (a.isEmpty()) {
        blad = QStringLiteral("Brak polecenia.");
        return std::nullopt;
    }
    // pominac skips the "--name=" prefix; counting it in characters on the bytes works because a
    // matched option name is ASCII.
    const auto natywny = [&](int i, int pominac = 0) {
        return i < natywne.size() ? natywne[i].mid(pominac) : QFile::encodeName(a[i].mid(pominac));
    };
    // Options are only collected in this pass; they are checked against the command after every
    // positional word is known, because the command may come after its options.
    struct Podana {
        const OpisOpcji* opis;
        QString nazwa, wartosc;
        QByteArray wartoscNatywna;
    };
    QList<Podana> podane;
    // After "--" every word is positional, even one starting with '-'.
    bool koniecOpcji = false;
    for (int i = 0; i < a.size(); ++i) {
        const QString& s = a[i];
        // The first "--" only ends the options; it is not an argument itself.
        if (!koniecOpcji && s == QStringLiteral("--")) {
            koniecOpcji = true;
            continue;
        }
        // A lone "-" is a positional word, e.g. a file named "-".
        if (!koniecOpcji && s.startsWith(QLatin1Char('-')) && s != QStringLiteral("-")) {
            QString nazwa = s;
            // Only long options split at "=": "--pdf=x.pdf" gives the name "--pdf", and "-h=x"
            // stays whole and is unknown.
            const int rownasie = s.startsWith(QStringLiteral("--")) ? int(s.indexOf(QLatin1Char('='))) : -1;
            if (rownasie > 0)
                nazwa = s.left(rownasie);
            const OpisOpcji* opis = opisOpcji(nazwa);
            // An unknown option is answered with the nearest known one when NajblizszeSlowo finds
            // it.
            if (!opis) {
                QStringList nazwy;
                for (const OpisOpcji& x : OpcjeWierszaPolecen)
                    nazwy << QLatin1String(x.nazwa);
                const QString blisko = NajblizszeSlowo(nazwa, nazwy);
                blad = blisko.isEmpty()
                           ? QStringLiteral("Nieznana opcja „%1”.").arg(nazwa)
                           : QStringLiteral("Nieznana opcja „%1” – czy chodziło o „%2”?").arg(nazwa, blisko);
                return std::nullopt;
            }
            // Starts without a value; flags keep it empty.
            Podana p{opis, nazwa, QString(), QByteArray()};
            if (rownasie > 0) {
                if (!opis->zWartoscia) {
                    blad = QStringLiteral("Opcja %1 nie przyjmuje wartości.").arg(nazwa);
                    return std::nullopt;
                }
                p.wartosc = s.mid(rownasie + 1);
                // The bytes after "=", taken from the raw argument.
                p.wartoscNatywna = natywny(i, rownasie + 1);
            } else if (opis->zWartoscia) {
                if (i + 1 >= a.size()) {
                    blad = QStringLiteral("Opcja %1 wymaga wartości.").arg(nazwa);
                    return std::nullopt;
                }
                // A following word that is another option means the value was forgotten; "-" alone
                // is accepted as a value.
                const QString& nastepny = a[i + 1];
                // Another option where the value should be: the value was left out. A value that
                // does begin with "-" is given after "=".
                if (nastepny.startsWith(QLatin1Char('-')) && nastepny != QStringLiteral("-")) {
                    blad = QStringLiteral("Opcja %1 wymaga wartości, a po niej jest %2. Wartość "
                                          "zaczynającą się od „-” podaj jako %1=WARTOŚĆ.")
                               .arg(nazwa, nastepny);
                    return std::nullopt;
                }
                ++i;
                p.wartosc = a[i];
                p.wartoscNatywna = natywny(i);
            }
            podane << p;
            continue;
        }
        // The first positional word is the command; "pomoc" asks for help, and any later
        // positional words are then ignored.
        if (o.polecenie.isEmpty()) {
            if (s == QStringLiteral("pomoc")) {
                o.pomoc = true;
                o.polecenie = s;
                continue;
            }
            if (!Polecenia.contains(s)) {
                const QString blisko = NajblizszeSlowo(s, Polecenia);
                blad = blisko.isEmpty()
                           ? QStringLiteral("Nieznane polecenie „%1”.").arg(s)
                           : QStringLiteral("Nieznane polecenie „%1” – czy chodziło o „%2”?").arg(s, blisko);
                return std::nullopt;
            }
            o.polecenie = s;
        } else if (o.polecenie == QStringLiteral("rejestr") && o.podpolecenie.isEmpty()) {
            // rejestr takes a subcommand as its second word, before any file.
            if (s != QStringLiteral("przygotuj") && s != QStringLiteral("stan")) {
                blad = QStringLiteral("Polecenie rejestr: przygotuj albo stan, nie %1.").arg(s);
                return std::nullopt;
            }
            o.podpolecenie = s;
        } else if (o.plik.isEmpty() && !o.pomoc) {
            // The next positional word is the file, with its raw bytes; a third one is an error
            // unless help was asked for.
            o.plik = s;
            o.plikNatywny = natywny(i);
        } else if (!o.pomoc) {
            blad = QStringLiteral("Za dużo argumentów: %1.").arg(s);
            return std::nullopt;
        }
    }
    // --help and --json are applied before the validation below, so help is printed even when
    // other options would fail, and --json is known in time for any error.
    for (const Podana& p : podane) {
        if (p.nazwa == QStringLiteral("--help") || p.nazwa == QStringLiteral("-h"))
            o.pomoc = true;
        if (p.nazwa == QStringLiteral("--json"))
            o.json = true;
    }
    // Help skips every other check.
    if (o.pomoc)
        return o;
    if (o.polecenie.isEmpty()) {
        blad = QStringLiteral("Brak polecenia.");
        return std::nullopt;
    }

    // linii counts line options, each time one is given, so "--port 1 --port 2" is refused as
    // well.
    int linii = 0;
    // Set when any kind of terminal data is chosen; with none, terminal sends all four kinds.
    bool rodzaj = false;
    // 0 for an unknown command, but unknown commands were already refused in the first pass.
    const unsigned bit = bitPolecenia(o.polecenie);
    for (const Podana& p : podane) {
        const QString& s = p.nazwa;
        // An option outside the command's mask is refused, e.g. --pdf with nadaj.
        if (!(p.opis->polecenia & bit)) {
            blad = QStringLiteral("Opcja %1 nie dotyczy polecenia %2.").arg(s, o.polecenie);
            return std::nullopt;
        }
        // Parses the value as a whole number within [od, doL] into cel, or sets blad and fails.
        const auto liczba = [&](int& cel, int od, int doL) {
            bool ok = false;
            const int n = p.wartosc.toInt(&ok);
            if (!ok || n < od || n > doL) {
                blad = QStringLiteral("Zła wartość opcji %1: %2.").arg(s, p.wartosc);
                return false;
            }
            cel = n;
            return true;
        };
        if (s == QStringLiteral("--json")) {
            o.json = true;
        } else if (s == QStringLiteral("--port")) {
            // Ports 1–99, the same range liniaObiektu accepts from the register.
            if (!liczba(o.port, 1, 99))
                return std::nullopt;
            ++linii;
        } else if (s == QStringLiteral("--urzadzenie")) {
            o.urzadzenie = p.wartosc;
            if (o.urzadzenie.isEmpty()) {
                blad = QStringLiteral("Pusta ścieżka urządzenia.");
                return std::nullopt;
            }
            // A network address is parsed now, so a malformed one fails as an argument error
            // before any line is tried.
            if (JestAdresemSieciowym(o.urzadzenie) && !CzytajAdresSieciowy(o.urzadzenie, &blad))
                return std::nullopt;
            ++linii;
        } else if (s == QStringLiteral("--obiekt")) {
            o.obiekt = p.wartosc;
            if (o.obiekt.trimmed().isEmpty()) {
                blad = QStringLiteral("Pusty kod obiektu.");
                return std::nullopt;
            }
            ++linii;
        } else if (s == QStringLiteral("--inna-centrala")) {
            o.innaCentrala = true;
        } else if (s == QStringLiteral("--centrala")) {
            // Exactly four digits; leading zeros count, so "0127" is accepted and "127" is not.
            static const QRegularExpression czteryCyfry(QStringLiteral("^[0-9]{4}$"));
            if (!czteryCyfry.match(p.wartosc).hasMatch()) {
                blad = QStringLiteral("Numer centrali to cztery cyfry (np. 0127), nie „%1”.").arg(p.wartosc);
                return std::nullopt;
            }
            o.centrala = p.wartosc;
        } else if (s == QStringLiteral("--serwer")) {
            o.serwer = p.wartosc;
        } else if (s == QStringLiteral("--port-serwera")) {
            if (!liczba(o.portSerwera, 1, 65535))
                return std::nullopt;
        } else if (s == QStringLiteral("--baza")) {
            o.baza = p.wartosc;
        } else if (s == QStringLiteral("--uzytkownik")) {
            o.uzytkownik = p.wartosc;
        } else if (s == QStringLiteral("--sslmode")) {
            o.trybSsl = p.wartosc;
            static const QStringList tryby{QStringLiteral("verify-full"), QStringLiteral("verify-ca"),
                                           QStringLiteral("require"), QStringLiteral("prefer"),
                                           QStringLiteral("allow"), QStringLiteral("disable")};
            if (!tryby.contains(o.trybSsl)) {
                blad = QStringLiteral("Zły tryb --sslmode: %1 (verify-full, verify-ca, require, "
                                      "prefer, disable).")
                           .arg(o.trybSsl);
                return std::nullopt;
            }
        } else if (s == QStringLiteral("--ca")) {
            o.certyfikatCa = p.wartosc;
        } else if (s == QStringLiteral("--sql")) {
            o.sql = true;
        } else if (s == QStringLiteral("--centrala-pokazowa")) {
            o.pokaz = true;
            ++linii;
        } else if (s == QStringLiteral("--bez-opoznien")) {
            o.bezOpoznien = true;
        } else if (s == QStringLiteral("--tryb-downloadingu") ||
                   s == QStringLiteral("--bez-trybu-downloadingu")) {
            const bool wlaczony = s == QStringLiteral("--tryb-downloadingu");
            // The two demo-mode options contradict each other only when both are given; repeating
            // one is allowed.
            if (o.trybPobierania && *o.trybPobierania != wlaczony) {
                blad = QStringLiteral("Opcje --tryb-downloadingu i --bez-trybu-downloadingu "
                                      "wykluczają się.");
                return std::nullopt;
            }
            o.trybPobierania = wlaczony;
        } else if (s == QStringLiteral("--pdf")) {
            o.pdf = p.wartosc;
            o.pdfNatywny = p.wartoscNatywna;
            if (o.pdf.isEmpty()) {
                blad = QStringLiteral("Pusta nazwa pliku --pdf.");
                return std::nullopt;
            }
        } else if (s == QStringLiteral("--strefy")) {
            // The chained assignment sets both the kind and the rodzaj marker.
            o.terminal.strefy = rodzaj = true;
        } else if (s == QStringLiteral("--linie")) {
            o.terminal.linie = rodzaj = true;
        } else if (s == QStringLiteral("--grupy")) {
            o.terminal.grupy = rodzaj = true;
        } else if (s == QStringLiteral("--alarmy")) {
            o.terminal.alarmy = rodzaj = true;
        } else if (s == QStringLiteral("--wszystkie")) {
            o.terminal.wszystko = true;
        } else if (s == QStringLiteral("--predkosc")) {
            int v = 0;
            // The value is first read as a plain number, then narrowed to the terminal's four
            // speeds.
            if (!liczba(v, 1, 1000000))
                return std::nullopt;
            if (v != 9600 && v != 19200 && v != 28800 && v != 57600) {
                blad = QStringLiteral("Terminal pracuje z prędkością 9600, 19200, 28800 albo "
                                      "57600, nie %1.")
                           .arg(v);
                return std::nullopt;
            }
            o.terminal.predkosc = v;
        } else if (s == QStringLiteral("--port-terminala")) {
            // Marks that the terminal's port was chosen on the command line.
            if (!liczba(o.terminal.numerPortu, 1, 99))
                return std::nullopt;
            o.portTerminala = true;
        }
    }
    // At most one line option in total.
    if (linii > 1) {
        blad = QStringLiteral("Podaj tylko jedną linię: --port, --urzadzenie, --obiekt albo "
                              "--centrala-pokazowa.");
        return std::nullopt;
    }
    // rejestr uses no line and no file, and skips the checks that concern transfers.
    if (o.polecenie == QStringLiteral("rejestr")) {
        if (o.podpolecenie.isEmpty()) {
            blad = QStringLiteral("Polecenie rejestr wymaga: przygotuj albo stan.");
            return std::nullopt;
        }
        if (!o.plik.isEmpty()) {
            blad = QStringLiteral("Polecenie rejestr nie używa pliku.");
            return std::nullopt;
        }
        if (o.sql && o.podpolecenie != QStringLiteral("przygotuj")) {
            blad = QStringLiteral("Opcja --sql dotyczy polecenia rejestr przygotuj.");
            return std::nullopt;
        }
        // Options outside NaRejestr were already refused by the mask check.
        return o;
    }
    if (o.innaCentrala && o.obiekt.isEmpty()) {
        blad = QStringLiteral("Opcja --inna-centrala dotyczy linii obiektu (--obiekt KOD).");
        return std::nullopt;
    }
    if (!o.centrala.isEmpty() && !o.obiekt.isEmpty()) {
        blad = QStringLiteral("Opcje --centrala i --obiekt wykluczają się: centralę obiektu zna "
                              "rejestr obiektów.");
        return std::nullopt;
    }
    // The demo-only options are refused without --centrala-pokazowa.
    if (!o.pokaz) {
        for (const Podana& p : podane)
            if (p.nazwa == QStringLiteral("--bez-opoznien") ||
                p.nazwa == QStringLiteral("--tryb-downloadingu") ||
                p.nazwa == QStringLiteral("--bez-trybu-downloadingu")) {
                blad = QStringLiteral("Opcja %1 dotyczy centrali pokazowej (--centrala-pokazowa).")
                           .arg(p.nazwa);
                return std::nullopt;
            }
    }
    // Every command except stan takes exactly one file.
    const bool zPlikiem = o.polecenie != QStringLiteral("stan");
    if (zPlikiem && o.plik.isEmpty()) {
        blad = QStringLiteral("Polecenie %1 wymaga pliku.").arg(o.polecenie);
        return std::nullopt;
    }
    if (!zPlikiem && !o.plik.isEmpty()) {
        blad = QStringLiteral("Polecenie stan nie przyjmuje pliku.");
        return std::nullopt;
    }
    if (o.polecenie == QStringLiteral("raport") && o.pdf.isEmpty()) {
        blad = QStringLiteral("Polecenie raport wymaga --pdf WYJ.pdf.");
        return std::nullopt;
    }
    // With no kind chosen, the terminal gets all four.
    if (o.polecenie == QStringLiteral("terminal") && !rodzaj)
        o.terminal.strefy = o.terminal.linie = o.terminal.grupy = o.terminal.alarmy = true;
    return o;
}

// Builds the JSON error for arguments CzytajArgumenty refused, or returns an empty array when
// --json was not given.
QByteArray JsonBleduArgumentow(const QStringList& a, const QString& blad) {
    QString polecenie;
    bool json = false;
    // Only arguments before "--" can be --json; the first known command word there is taken as the
    // command.
    for (const QString& s : a) {
        if (s == QStringLiteral("--"))
            break;
        if (s == QStringLiteral("--json"))
            json = true;
        else if (polecenie.isEmpty() && Polecenia.contains(s))
            polecenie = s;
    }
    // After "--" only the command and the file: the command may still be there.
    if (polecenie.isEmpty())
        for (const QString& s : a)
            if (Polecenia.contains(s)) {
                polecenie = s;
                break;
            }
    // Without --json the caller prints the plain message.
    if (!json)
        return QByteArray();
    QJsonObject j;
    j[QStringLiteral("polecenie")] = polecenie;
    j[QStringLiteral("kod")] = int(WyjscieZleArgumenty);
    j[QStringLiteral("wynik")] = slowoWyniku(WyjscieZleArgumenty);
    j[QStringLiteral("komunikat")] = blad;
    j[QStringLiteral("pliki")] = QJsonArray();
    return QJsonDocument(j).toJson(QJsonDocument::Compact) + '\n';
}

namespace {

// Runs in signal context, so it only touches sig_atomic_t flags, the pre-built documents and write
// or _exit, never Qt or the heap.
extern "C" void naSygnal(int sygnal) {
    // errno is saved because write may change it under the interrupted code.
    const int errnoPrzed = errno;
    // A second signal does not wait for the conversation, and exits with the first signal's code.
    if (pierwszySygnal != 0) {
        // The second: the conversation is not waited for.
        const int pierwszy = pierwszySygnal;
        // The pre-built document is written only if koniec has not printed one; without --json the
        // slot is empty and nothing is written.
        if (!wynikWypisany) {
            wynikWypisany = 1;
            const QByteArray& j = jsonNatychmiast[indeksSygnalu(pierwszy)];
            if (!j.isEmpty())
                (void)!::write(STDOUT_FILENO, j.constData(), size_t(j.size()));
        }
        // _exit skips destructors and atexit handlers, which are not allowed in a handler.
        _exit(kodSygnalu(pierwszy));
    }
    // The first signal is recorded, and only its number is passed on; the event loop does the
    // rest.
    pierwszySygnal = sygnal;
    // A signal number fits in one byte; the pipe is non-blocking, so a full pipe cannot hang the
    // handler.
    const char bajt = char(sygnal);
    (void)!::write(potokSygnalow[1], &bajt, 1);
    // The interrupted code sees its errno unchanged.
    errno = errnoPrzed;
}

} // namespace

// Runs one parsed command and returns its exit code; it blocks in the Qt event loop until the
// command's koniec asks the loop to exit.
int WykonajPolecenie(const OpcjeWiersza& opcje, const Katalogi& katalogi) {
    if (opcje.pomoc) {
        if (opcje.json) {
            QJsonObject j;
            j[QStringLiteral("polecenie")] = QStringLiteral("pomoc");
            j[QStringLiteral("kod")] = int(WyjscieSukces);
            j[QStringLiteral("wynik")] = slowoWyniku(WyjscieSukces);
            j[QStringLiteral("pomoc")] = PomocWiersza();
            naStdout(QJsonDocument(j).toJson(QJsonDocument::Compact) + '\n');
        } else {
            naStdout(PomocWiersza().toUtf8());
        }
        return WyjscieSukces;
    }
    Wykonanie w(opcje, katalogi);
    // The documents for a second signal are built here, before the handler is installed, since the
    // handler cannot build them itself.
    if (opcje.json)
        for (int s : {SIGINT, SIGTERM, SIGHUP}) {
            QJsonObject j;
            j[QStringLiteral("polecenie")] = opcje.polecenie;
            j[QStringLiteral("kod")] = kodSygnalu(s);
            j[QStringLiteral("wynik")] = QStringLiteral("przerwano");
            j[QStringLiteral("przerwano")] = true;
            j[QStringLiteral("sygnal")] = nazwaSygnalu(s);
            j[QStringLiteral("komunikat")] =
                QStringLiteral("Przerwano drugim sygnałem: program zakończono od razu, bez "
                               "czekania na koniec rozmowy z centralą.");
            jsonNatychmiast[indeksSygnalu(s)] = QJsonDocument(j).toJson(QJsonDocument::Compact) + '\n';
        }
    std::unique_ptr<QSocketNotifier> sygnaly;
    // Handlers are installed only if the pipe exists; otherwise the signals keep their default
    // action.
    if (::pipe2(potokSygnalow, O_CLOEXEC | O_NONBLOCK) == 0) {
        sygnaly = std::make_unique<QSocketNotifier>(potokSygnalow[0], QSocketNotifier::Read);
        // The notifier runs on the event loop, outside signal context, so przerwij may use Qt and
        // the engine.
        QObject::connect(sygnaly.get(), &QSocketNotifier::activated, &w, [&w] {
            char bajt = 0;
            // The non-blocking read drains every byte waiting in the pipe; przerwij ignores all
            // but the first.
            while (::read(potokSygnalow[0], &bajt, 1) == 1)
                w.przerwij(int(bajt));
        });
        struct sigaction sa {};
        sa.sa_handler = naSygnal;
        sigemptyset(&sa.sa_mask);
        // SA_RESTART lets system calls cut by a signal resume, so reads and writes elsewhere do
        // not fail with EINTR.
        sa.sa_flags = SA_RESTART;
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            ::sigaction(s, &sa, nullptr);
    }
    // start is queued rather than called, so it runs inside the event loop that the engine and the
    // notifier need.
    QTimer::singleShot(0, &w, [&w] { w.start(); });
    // Returns when koniec posts QCoreApplication::exit; the code it carries is the same one kod()
    // gives.
    QCoreApplication::exec();
    // What is left of the run (the demo central's line, the port) is closed before a late
    // signal could cut it: from here on a signal ends the program as it would have anyway.
    return w.kod();
}
