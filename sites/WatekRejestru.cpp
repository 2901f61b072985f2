#include "sites/WatekRejestru.h"

#include <QMetaObject>
#include <QElapsedTimer>
#include <QMutex>

namespace {
// The settings passed to the register's thread: taken there at the next request.
QMutex zmianaUstawien;

bool takieSame(const UstawieniaRejestru& a, const UstawieniaRejestru& b) {
    return a.rodzaj == b.rodzaj && a.plik == b.plik && a.host == b.host && a.port == b.port &&
           a.baza == b.baza && a.uzytkownik == b.uzytkownik && a.usluga == b.usluga &&
           a.trybSsl == b.trybSsl && a.limitPolaczeniaS == b.limitPolaczeniaS &&
           a.tylkoOdczyt == b.tylkoOdczyt;
}
} // namespace

WatekRejestru::WatekRejestru(const UstawieniaRejestru& u, QObject* rodzic)
    : QObject(rodzic), ustawienia_(u), nowe_(std::make_shared<UstawieniaRejestru>(u)) {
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
    QMutexLocker blokada(&zmianaUstawien);
    nowe_ = std::make_shared<UstawieniaRejestru>(u);
}

void WatekRejestru::zlec(std::function<void(Rejestr&)> praca, QObject* kontekst,
                         std::function<void()> poKoncu) {
    ++oczekujacych_;
    std::shared_ptr<UstawieniaRejestru> ustawienia;
    {
        QMutexLocker blokada(&zmianaUstawien);
        ustawienia = nowe_;
    }
    QPointer<QObject> odbiorca(kontekst);
    QPointer<WatekRejestru> ja(this);
    // Shared with the thread: made there on first use.
    auto* miejsce = &rejestr_;
    auto* koniec = &koniec_;
    QMetaObject::invokeMethod(
        robotnik_,
        [miejsce, koniec, ustawienia, praca = std::move(praca), odbiorca, poKoncu = std::move(poKoncu),
         ja]() {
            if (*koniec)
                return;
            std::shared_ptr<Rejestr>& r = *miejsce;
            if (!r)
                r = std::make_shared<Rejestr>();
            // New settings, or a connection that was lost: connect (anew).
            const bool inne = r->polaczony() && !takieSame(r->ustawienia(), *ustawienia);
            // A register that could not be reached a moment ago is not tried again for each of
            // the requests queued behind: they fail at once with the same reason.
            static thread_local QElapsedTimer odNieudanego;
            static thread_local std::optional<UstawieniaRejestru> nieudane;
            const bool swiezaPorazka = !r->polaczony() && nieudane &&
                                       takieSame(*nieudane, *ustawienia) &&
                                       odNieudanego.isValid() &&
                                       odNieudanego.elapsed() < PonowienieMs;
            if ((!r->polaczony() || inne) && !swiezaPorazka) {
                if (r->polacz(*ustawienia))
                    nieudane.reset();
                else {
                    nieudane = *ustawienia;
                    odNieudanego.start();
                }
            }
            if (praca)
                praca(*r);
            const bool polaczony = r->polaczony();
            const bool tylkoDoOdczytu = r->tylkoDoOdczytu();
            const QString blad = polaczony ? QString() : r->blad().tekst;
            // A statement that found the server gone: the next request connects anew.
            if (!polaczony)
                r->rozlacz();
            if (ja)
                QMetaObject::invokeMethod(ja.data(), [ja, polaczony, tylkoDoOdczytu, blad] {
                    if (!ja)
                        return;
                    --ja->oczekujacych_;
                    emit ja->stan(polaczony, tylkoDoOdczytu, blad);
                });
            if (odbiorca && poKoncu)
                QMetaObject::invokeMethod(odbiorca.data(), [odbiorca, poKoncu] {
                    if (odbiorca)
                        poKoncu();
                });
        },
        Qt::QueuedConnection);
}
