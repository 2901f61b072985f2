#include "sites/WatekRejestru.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>

namespace {

bool takieSame(const UstawieniaRejestru& a, const UstawieniaRejestru& b) {
    return a.rodzaj == b.rodzaj && a.plik == b.plik && a.host == b.host && a.port == b.port &&
           a.baza == b.baza && a.uzytkownik == b.uzytkownik && a.usluga == b.usluga &&
           a.trybSsl == b.trybSsl && a.certyfikatCa == b.certyfikatCa &&
           a.limitPolaczeniaS == b.limitPolaczeniaS && a.limitZapytaniaMs == b.limitZapytaniaMs &&
           a.tylkoOdczyt == b.tylkoOdczyt;
}

// What the register's thread keeps between requests.
struct Robocze {
    // A register that could not be reached a moment ago is not tried again for each of the
    // requests queued behind: they fail at once with the same reason.
    QElapsedTimer odNieudanego;
    std::optional<UstawieniaRejestru> nieudane;
};

} // namespace

WatekRejestru::WatekRejestru(const UstawieniaRejestru& u, QObject* rodzic)
    : QObject(rodzic), ustawienia_(u), nowe_(std::make_shared<UstawieniaRejestru>(u)),
      zmianaUstawien_(std::make_shared<QMutex>()) {
    qRegisterMetaType<StanRejestru>();
    watek_.setObjectName(QStringLiteral("rejestr obiektow"));
    robotnik_ = new QObject;
    robotnik_->moveToThread(&watek_);
    connect(&watek_, &QThread::finished, robotnik_, &QObject::deleteLater);
    watek_.start();
}

WatekRejestru::~WatekRejestru() {
    // Requests still queued find this set and do nothing; the connection is closed on the thread
    // that made it, after the request running now.
    koniec_ = true;
    auto* miejsce = &rejestr_;
    QMetaObject::invokeMethod(
        robotnik_, [miejsce] { miejsce->reset(); }, Qt::BlockingQueuedConnection);
    watek_.quit();
    watek_.wait();
}

void WatekRejestru::ustaw(const UstawieniaRejestru& u) {
    ustawienia_ = u;
    QMutexLocker blokada(zmianaUstawien_.get());
    nowe_ = std::make_shared<UstawieniaRejestru>(u);
}

void WatekRejestru::zlec(std::function<void(Rejestr&)> praca, QObject* kontekst,
                         std::function<void()> poKoncu) {
    ++oczekujacych_;
    std::shared_ptr<UstawieniaRejestru> ustawienia;
    {
        QMutexLocker blokada(zmianaUstawien_.get());
        ustawienia = nowe_;
    }
    // The receiver is looked at on its own thread only, when the answer is delivered there:
    // a window closed while its request ran is never touched.
    QPointer<QObject> odbiorca(kontekst);
    QPointer<WatekRejestru> ja(this);
    auto* miejsce = &rejestr_;
    auto* koniec = &koniec_;
    QMetaObject::invokeMethod(
        robotnik_,
        [miejsce, koniec, ustawienia, praca = std::move(praca), odbiorca,
         poKoncu = std::move(poKoncu), ja]() {
            if (*koniec)
                return;
            static thread_local Robocze robocze;
            std::shared_ptr<Rejestr>& r = *miejsce;
            if (!r)
                r = std::make_shared<Rejestr>();
            // New settings, or a connection that was lost: connect (anew).
            const bool inne = r->polaczony() && !takieSame(r->ustawienia(), *ustawienia);
            const bool swiezaPorazka = !r->polaczony() && robocze.nieudane &&
                                       takieSame(*robocze.nieudane, *ustawienia) &&
                                       robocze.odNieudanego.isValid() &&
                                       robocze.odNieudanego.elapsed() < PonowienieMs;
            if ((!r->polaczony() || inne) && !swiezaPorazka) {
                if (r->polacz(*ustawienia))
                    robocze.nieudane.reset();
                else {
                    robocze.nieudane = *ustawienia;
                    robocze.odNieudanego.start();
                }
            }
            if (praca)
                praca(*r);
            StanRejestru s;
            s.polaczony = r->polaczony();
            s.tylkoDoOdczytu = r->tylkoDoOdczytu();
            s.blad = s.polaczony ? QString() : r->blad().tekst;
            s.szyfrowanie = r->szyfrowanie();
            s.uzytkownik = r->uzytkownikBazy();
            s.autorZSerwera = r->autorZSerwera();
            // A statement that found the server gone: the next request connects anew.
            if (!s.polaczony)
                r->rozlacz();
            if (!ja)
                return;
            QMetaObject::invokeMethod(ja.data(), [ja, s, odbiorca, poKoncu] {
                if (!ja)
                    return;
                --ja->oczekujacych_;
                ja->stan_ = s;
                emit ja->stan(s);
                if (odbiorca && poKoncu)
                    poKoncu();
            });
        },
        Qt::QueuedConnection);
}
