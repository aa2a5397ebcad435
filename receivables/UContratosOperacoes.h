#pragma once
// The contracts window's operations on its titles: repetition, unification,
// addition and discount, receipt, follow-up notes, the collection e-mail and
// the scheduling flag. They act on the window only through ListaContratos,
// which the window fills in, so the window calls the operations and the
// operations never call the window's code directly.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QProgressBar;
class QWidget;
class TFReciboContratos;

namespace receivables {

// What the operations need of the contracts window.
struct ListaContratos {
    QWidget* janela = nullptr;                        // parent of the dialogs
    db::Database* banco = nullptr;
    std::function<bool()> gravarEdicao;               // a row being typed is posted first; false: it stays
    std::function<bool()> titulosEmAberto;            // the window shows the open titles
    std::function<bool()> vazia;                      // no title listed
    std::function<qint64()> chaveAtual;
    std::function<QList<qint64>()> marcados;          // the marked rows (the current one when none)
    std::function<int()> linhasSelecionadas;          // how many rows the grid has selected
    std::function<Currency()> valorAtual;             // the value the grid shows for the current title
    std::function<void(qint64)> recarregarEm;         // reads the list again and stands on that title
    std::function<int(QDialog&)> executarDialogo;     // shows a dialog of the window modally
    std::function<void(TFReciboContratos&)> imprimirRecibo;
    std::function<QString()> logoComprovante;         // [Vendas] LogoComprovante
    std::function<QProgressBar*()> barraProgresso;    // null: none
    std::function<void(bool)> processandoLote;        // a batch edits titles
};

class ComandosContratos {
public:
    explicit ComandosContratos(ListaContratos lista) : m_lista(std::move(lista)) {}

    void SBMultiplicarClick();
    void SBUnificarClick();
    void SBDescontoClick();
    void SBReciboClick();
    void SBEMailClick();
    void TMIAgendamentoClick();
    void Acomoanhamentodacobrana1Click();

private:
    db::Database& banco() { return *m_lista.banco; }

    ListaContratos m_lista;
};

}
