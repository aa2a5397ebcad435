#pragma once
// "Pedidos para almoxarifado": purchase orders of warehouse items. The head
// (`PedidoAlmoxarifado`) above its lines (`EstoquePedidoAlmoxarifado`) and
// its forecasts not yet confirmed (`PrevisaoOrcamento`), a list of the
// orders below. Confirming turns the released quantities into a warehouse
// entry and shows it in the entry window; "Unificar pedidos" merges another
// open order of the same supplier (TFPedidosDisponiveisAlmoxarifado). The
// rules are in stock/AlmoxarifadoDocumentos.h.
#include "platform/db/MemoryDataset.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/JanelaDocumentoAlmoxarifado.h"

#include <QDialog>

class QDateEdit;

class TFPedidoAlmoxarifado : public JanelaDocumentoAlmoxarifado {
    Q_OBJECT
public:
    explicit TFPedidoAlmoxarifado(db::Database& banco, QWidget* pai = nullptr);
    ~TFPedidoAlmoxarifado() override;

    db::Table TPedido, TItens, TPrevisoes;
    db::Table TFornecedoresLista, TDespesasLista, TFaturadoresLista, TProdutosLista;

    ui::GradeEdicao* DBGPrevisoes = nullptr;
    ui::DBGrid* DBGPedidos = nullptr;

    // The order total shown in LTotal (or "Cancelado em ").
    Currency TotalizarEntrada();
    // The forecasts of the current order again.
    void GerarPrevisoes();
    // "Confirmar pedido": the entry of the released quantities, then the entry window.
    void BConfirmarClick();
    // Asks nothing: confirms the current order and returns the entry key (empty: none).
    QString PreparaCompra();
    // The order's lines as the grid shows them.
    QList<almoxarifado::LinhaPedido> LinhasMostradas();
    void Cancelamento();
    void BUnificarClick();
    void Unificar(const QString& outro);
    bool Gravar() override;
    void BComprovanteClick();

protected:
    QString novoDocumento() override;
    bool excluirNovoVazio(const QString& chave) override;
    void totalizar() override { TotalizarEntrada(); }

private:
    void montar();
    // The order and its forecasts read again, on the same order.
    void recarregarPedido();
    ui::ModeloEdicao* m_modeloPrevisoes = nullptr;
    QString m_documentoAnterior;
    Currency m_freteAnterior, m_descontoAnterior;
};

// "Pedidos disponíveis": the open orders of the current order's supplier.
class TFPedidosDisponiveisAlmoxarifado : public QDialog {
    Q_OBJECT
public:
    TFPedidosDisponiveisAlmoxarifado(db::Database& banco, const QString& chave, const QString& fornecedor,
                                     QWidget* pai = nullptr);
    ~TFPedidosDisponiveisAlmoxarifado() override;

    db::MemoryDataset QPedidos;
    QDateEdit* EDataInicial = nullptr;
    QDateEdit* EDataFinal = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    // Runs on Enter over a listed order (the order window merges it).
    std::function<void(const QString& chave)> AoEscolher;

    void Ler(bool periodo);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
    QString m_chave, m_fornecedor;
    std::unique_ptr<ui::FonteDados> m_fonte;
};

namespace almoxarifado {
inline const QString JanelaPedido = QStringLiteral("TFPedidoAlmoxarifado");
}
