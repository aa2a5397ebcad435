#pragma once
// What every report run shares, whichever subsystem owns the report: the
// company row of the page header, the period and the chosen restrictions
// in the title band, and the frame of the report parameter windows (the
// period, lists whose first entry means "no restriction", "Executar", the
// profile switch that keeps the window open for another run). A report's
// window adds only its own lists and the building of its layout.
#include "core/Direitos.h"
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/ui/JanelaParametros.h"

#include <QDate>
#include <QVariantList>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QPushButton;

namespace core {

// The company row as the standard header of the report layouts prints it
// (empty texts when the table has no row).
report::DadosEmpresa DadosEmpresaRelatorio(db::Database& banco);

// The modal preview of a prepared layout over `pai`, with the arrow cursor
// while the user reads it (the run around it shows the hourglass).
void MostrarPrevia(report::Report& r, QWidget* pai);

// A restriction the user chose, as the title band prints it ("Cliente:" and
// the client's name).
struct Restricao {
    QString legenda;
    QString valor;
};

// The title band of a report with a period: the period "dd/MM/yyyy -
// dd/MM/yyyy" at the top left (the title, laid by cabecalhoEmpresa, moves to
// the centre) and, under it, the chosen restrictions, three to a line. The
// band grows from its one line to 70 pixels at 96 dpi for a second line and
// to 85 for a third; with no restriction it keeps its height.
void TituloPeriodo(report::Report& r, const QDate& inicio, const QDate& fim, const QList<Restricao>& restricoes = {});

// The common frame of report parameter windows: "Inicial" and "Final" date
// pickers (DTPInicio, DTPFinal) set to today, the report's lists under
// them, and "Executar" (BitBtn1).
class JanelaRelatorio : public ui::JanelaParametros {
    Q_OBJECT
public:
    explicit JanelaRelatorio(QWidget* parent = nullptr);

    QDateEdit* DTPInicio = nullptr;
    QDateEdit* DTPFinal = nullptr;
    QPushButton* BitBtn1 = nullptr;   // "Executar"

    QDate Inicio() const;
    QDate Fim() const;
    // Both dates back to today (windows that reset them on each showing).
    void PeriodoHoje();

    // A drop-down list (no free text) labelled `rotulo`, under the period.
    // `todos` ("Todos", "Todas") is its first entry and chosen: it restricts
    // nothing. An empty `todos` makes a list of plain choices (the type of
    // report), whose first item is chosen.
    QComboBox* Lista(const QString& rotulo, const QStringList& itens, const QString& todos = QStringLiteral("Todos"));
    // The chosen text; empty while a list stands on its "Todos"/"Todas" entry.
    QString Escolha(const QComboBox* lista) const;
    // Adds "campo = ?" (campo from the report's own text) and the chosen
    // value to a statement's conditions, or nothing on "Todos"/"Todas".
    void Restringir(const QComboBox* lista, const QString& campo, QStringList& condicoes, QVariantList& valores) const;
    // The chosen restrictions for the title band: each list with a
    // "Todos"/"Todas" entry that stands elsewhere, as its label and text.
    QList<Restricao> Restricoes() const;

    // "Executar": checks the right when the window names one, runs the
    // report under the hourglass and closes, unless profile switch 62 is
    // checked and the window may stay open for another run. An error of the
    // database reaches the error dialog; the window then stays as it was.
    void Executar();

    // The right the run needs (none: the menu's check is enough).
    std::optional<Direito> DireitoExigido;
    // False for the windows that always close after a run.
    bool FicaAbertaComNF62 = true;
    // A second profile switch that also keeps the window open (0: none).
    int OutroPerfilFicaAberta = 0;
    // Profile switches that keep the window open whatever the two above say
    // (the windows that stay open under switches of their own, not 62).
    QList<int> PerfisFicaAberta;
    // Shows a layout's preview (modal) with the arrow cursor; tests replace it.
    std::function<void(report::Report&)> mostrar;
    // Runs from Rodar(): the preview of the prepared layout.
    void Mostrar(report::Report& r);

protected:
    // The report's own run: builds its layout with the choices, opens its
    // queries and calls Mostrar().
    virtual void Rodar() = 0;
    // Called from Rodar() when a choice stopped the run (a message was
    // shown): the window stays open with what the user typed.
    void Interromper() { m_interrompida = true; }
    QFormLayout* Campos = nullptr;

private:
    struct ListaRelatorio {
        QComboBox* lista;
        QString rotulo;
        bool temTodos;
    };
    QList<ListaRelatorio> m_listas;
    bool m_interrompida = false;
};

}
