#include "editor/PanelStref.h"

#include "editor/Napisy.h"
#include "editor/PoleLiczbowe.h"
#include "editor/Przelacznik.h"
#include "model/Edycja.h"
#include "shell/Twipy.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {
const QColor KolorPanelu(0x80, 0x80, 0x80);
const QColor KolorGrupy(0xC0, 0xFF, 0xC0);
constexpr int NajwyzszaGrupa = 16;
} // namespace

PanelStref::PanelStref(Konfiguracja& model, std::function<int()> liczbaStrefPola, QWidget* rodzic)
    : QFrame(rodzic), model_(model), liczbaStrefPola_(std::move(liczbaStrefPola)) {
    setObjectName(QStringLiteral("SSPanel5"));
    UstawTlo(this, KolorPanelu);

    Grupa = new QLabel(QStringLiteral("Grupa"), this);
    Grupa->setObjectName(QStringLiteral("Grupa"));
    Grupa->setFont(CzcionkaEdytora(9.75, true));
    UstawTw(Grupa, 3600, 45, 675, 255);

    TNrGr = new QLineEdit(this);
    TNrGr->setObjectName(QStringLiteral("TNrGr"));
    TNrGr->setAccessibleName(QStringLiteral("Grupa"));
    TNrGr->setFont(CzcionkaEdytora(9.75, true));
    TNrGr->setAlignment(Qt::AlignCenter);
    TNrGr->setTextMargins(0, 0, 0, 0);
    UstawTlo(TNrGr, KolorGrupy);
    {
        QPalette p = TNrGr->palette();
        p.setColor(QPalette::Base, KolorGrupy);
        TNrGr->setPalette(p);
        CzytelnyGdyWylaczony(TNrGr);
    }
    UstawTw(TNrGr, 4290, 45, 555, 255);
    Grupa->setBuddy(TNrGr);

    // The spinner never offers a group outside 1..16; whatever is typed is put in range by
    // TNrGr_Change.
    UpDownGrup = new UpDown(QStringLiteral("UpDownGrup"), QStringLiteral("Grupa"), this);
    UpDownGrup->ustawZakres(1, NajwyzszaGrupa);
    UpDownGrup->ustawWartosc(1);
    UpDownGrup->zrodlo = [this] { return grupa(); };
    UstawTw(UpDownGrup, 4890, 45, 195, 255);

    connect(UpDownGrup, &UpDown::zmiana, this,
            [this](int g) { TNrGr->setText(QString::number(g)); });
    connect(TNrGr, &QLineEdit::textChanged, this, [this] {
        UpDownGrup->ustawWartosc(grupa());
        TNrGr_Change();
    });
}

int PanelStref::grupa() const {
    return LiczbaZTekstu(TNrGr->text());
}

void PanelStref::KontrolkiStref(int liczba) {
    for (int i = 0; i < NajwiecejKomorek; ++i) {
        delete NrSt[i];
        NrSt[i] = nullptr;
    }
    ostatniaKomorka_ = std::clamp(liczba, -1, NajwiecejKomorek - 1);
    for (int i = 0; i <= ostatniaKomorka_; ++i) {
        auto* c = new Przelacznik(Przelacznik::Bialy, this);
        c->setObjectName(QStringLiteral("NrSt(%1)").arg(i));
        const QString opis = QStringLiteral("Strefa nr ") + QString::number(i);
        c->setToolTip(opis);
        c->setAccessibleName(opis);
        UstawTw(c, 250 + 150 * (i % KomorekWRzedzie), 350 + 150 * (i / KomorekWRzedzie), 135, 135);
        connect(c, &Przelacznik::clicked, this, [this, i] { kliknietoKomorke(i); });
        c->show();
        c->raise();
        NrSt[i] = c;
    }
}

void PanelStref::TNrGr_Change() {
    const QString tekst = TNrGr->text();
    const int g = grupa();
    // Setting the text runs this again, which then finds the number in range.
    if (tekst.isEmpty() || g < 1) {
        TNrGr->setText(QStringLiteral("1"));
        return;
    }
    if (g > NajwyzszaGrupa) {
        TNrGr->setText(QString::number(NajwyzszaGrupa));
        return;
    }
    // A zone count raised with the spinner is not laid out until the next load: the walk stops at
    // the last cell there is.
    const int ostatnia = std::min(liczbaStrefPola_(), ostatniaKomorka_);
    for (int i = 0; i <= ostatnia; ++i)
        NrSt[i]->setChecked(Czlonkostwo(model_, i, g) == 1);
}

void PanelStref::kliknietoKomorke(int strefa) {
    const int g = grupa();
    if (g < 1 || g > NajwyzszaGrupa) return;
    // The cell has already toggled itself.
    UstawCzlonkostwo(model_, strefa, g, NrSt[strefa]->isChecked());
    // In use when any shown zone 0..N is a member; cells above N (left from a larger count) and
    // zones above the last cell do not count.
    const int ostatnia = std::min(model_.liczbaStref(), ostatniaKomorka_);
    bool uzywana = false;
    for (int j = 0; j <= ostatnia; ++j)
        uzywana = uzywana || NrSt[j]->isChecked();
    model_.Grupy[g].GrupaUzywana = uzywana;
}
