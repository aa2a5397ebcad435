#pragma once
// The title maintenance commands of the receivables list: bearer, receipt
// type, bank collection, the pending-order undo, the bordereau mark and
// print, the sum of the selection, receipts, cheque data, the guarantee
// cheque and the prorogation. They act on the list only through
// ListaManutencaoCAR, which the window fills in, so the window calls the
// commands and the commands never call the window's code directly.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "receivables/ManutencaoTitulos.h"

#include <QList>
#include <functional>
#include <optional>

class QWidget;
namespace report { class Report; }

namespace receivables {

// What the commands need of the list they act on.
struct ListaManutencaoCAR {
    QWidget* janela = nullptr;                  // parent of the dialogs
    db::Database* banco = nullptr;
    db::Query* titulos = nullptr;               // the grid's dataset, standing on the current title
    std::function<QList<qint64>()> selecao;     // `Chave2` of the selection (the current title alone)
    std::function<qint64()> tituloAtual;        // 0 on an empty list
    std::function<void(qint64)> reabrir;        // reads the list again and stands on that title (0: the first)
    std::function<void()> mostrarLinha;         // the grid shows the dataset's current row again
    std::function<void()> atualizarMarcados;    // the total of the titles marked for the bordereau
    std::function<void(bool)> somenteMarcados;  // only the marked titles listed (true) or back to the view
    std::function<bool()> localizando;          // the search box has the focus
    std::function<int()> viasRecibo;            // [Quorel] ViasReciboCAR
    std::function<void(report::Report&)> imprimirRecibo;
};

class ComandosManutencaoCAR {
public:
    explicit ComandosManutencaoCAR(ListaManutencaoCAR lista) : m_lista(std::move(lista)) {}

    void SBPortadorClick();
    void Alterartipoderecebimento1Click();
    void SBCancelarClick();
    void Desfazerpendencia1Click();
    void MarcarTituloAtual();
    void ImprimirBordero1Click();
    void Somatorio1Click();
    void SpeedButton1Click();
    void SBChequeClick();
    void Chequeemgarantia1Click();
    void SBProrrogacaoClick();

private:
    bool lerVistos(const QList<qint64>& titulos, const QString& coluna, std::optional<ValoresVistos>& vistos);
    db::Database& banco() { return *m_lista.banco; }
    db::Query& grade() { return *m_lista.titulos; }

    ListaManutencaoCAR m_lista;
};

}
