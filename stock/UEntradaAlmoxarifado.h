#pragma once
// "Entrada em almoxarifado": a supplier's delivery to the warehouse. The
// head (`EntradaAlmoxarifado`) above its lines (`EstoqueAlmoxarifado`
// rows of type "Entrada") and its payable forecasts (`Orcamento`, creator
// "A"); a list of the entries below. The rules are in stock/Almoxarifado.h;
// this window gathers what the clerk typed, calls them and shows the result.
// The purchase-order confirmation opens it on the entry it created
// (MostrarEntradaConfirmada).
#include "stock/JanelaDocumentoAlmoxarifado.h"

class TFEntradaAlmoxarifado : public JanelaDocumentoAlmoxarifado {
    Q_OBJECT
public:
    explicit TFEntradaAlmoxarifado(db::Database& banco, QWidget* pai = nullptr);
    ~TFEntradaAlmoxarifado() override;

    db::Table TEntrada, TItens, TPrevisoes;
    db::Table TFornecedoresLista, TTransportadoresLista, TDespesasLista, TFaturadoresLista, TCFOPLista,
        TProdutosLista, TGruposDespesasLista;

    ui::GradeEdicao* DBGPrevisoes = nullptr;
    ui::DBGrid* DBGEntradas = nullptr;

    // The entry total (a real number) shown in LTotal, or "Cancelado em ".
    Currency TotalizarEntrada();
    // Cancels the current entry ("Cancelar venda").
    void Cancelamento();
    // Forecast generation, then the cost update when a price changed.
    void GerarPrevisoes();
    void AtualizarCusto();
    bool Gravar() override;
    void BComprovanteClick();
    void BAutorizacaoClick();
    void BNotaFiscalClick();
    void BNaturezasClick();
    // The purchase-order confirmation: order by key, the last entry, its
    // forecasts and the cost question.
    void MostrarEntradaConfirmada();

    bool PrecoAlterado() const { return m_precoAlterado; }

protected:
    QString novoDocumento() override;
    void totalizar() override { TotalizarEntrada(); }
    bool podeSair() override;
    void aposIncluir() override
    {
        m_precoAlterado = false;
        m_novaNaoGravada = Chave();
    }
    void aposCancelarEdicao() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    // The head is posted (the line being typed is left as it is).
    bool cabecalhoGravado();
    ui::ModeloEdicao* m_modeloPrevisoes = nullptr;
    QList<QWidget*> m_campos;
    bool m_precoAlterado = false;
    // The key of the entry "+" made (stored with today's dates) while the
    // clerk has not saved it yet: cancelling it abandons it.
    QString m_novaNaoGravada;
    // What the head held when its edit began.
    QString m_documentoAnterior, m_fornecedorAnterior, m_erAnterior;
    QDate m_dataAnterior;
};

namespace almoxarifado {
inline const QString JanelaEntrada = QStringLiteral("TFEntradaAlmoxarifado");
// Registers the warehouse windows: the entry, the items register and picker, the sectors.
void RegistrarJanelasAlmoxarifado();
}

