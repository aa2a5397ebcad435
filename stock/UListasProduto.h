#pragma once
// The drill-down lists of the sales and stock consultation: modal, a
// read-only grid on one statement for the product, popup "Fechar" (Ctrl+A).
// Each window keeps its own class name; the rows come from
// listasproduto::Linhas. Also "Parâmetros" (TFMargensProdutos): the
// product's four auxiliary margins.
#include "platform/db/MemoryDataset.h"
#include "stock/ListasProduto.h"

#include <QDialog>
#include <memory>

class QLineEdit;

namespace ui {
class DBGrid;
class FonteDados;
}

class TFListaProduto : public QDialog {
    Q_OBJECT
public:
    TFListaProduto(db::Database& banco, listasproduto::Lista lista, const QString& produto, QWidget* pai = nullptr);
    ~TFListaProduto() override;

    db::MemoryDataset QLista;
    ui::DBGrid* DBGrid1 = nullptr;
    int Linhas() const { return m_linhas; }

private:
    std::unique_ptr<ui::FonteDados> m_fonte;
    int m_linhas = 0;
};

#define PRADOMERIS_LISTA_PRODUTO(Classe, Qual)                                                                        \
    class Classe : public TFListaProduto {                                                                             \
    public:                                                                                                            \
        Classe(db::Database& banco, const QString& produto, QWidget* pai = nullptr)                                    \
            : TFListaProduto(banco, listasproduto::Lista::Qual, produto, pai)                                         \
        {                                                                                                              \
        }                                                                                                              \
    };
PRADOMERIS_LISTA_PRODUTO(TFListaClientesConsignacao, Reservas)
PRADOMERIS_LISTA_PRODUTO(TFListaVendasProduto, Vendas)
PRADOMERIS_LISTA_PRODUTO(TFListaLotes, Lotes)
PRADOMERIS_LISTA_PRODUTO(TFListaProducoes, Producoes)
PRADOMERIS_LISTA_PRODUTO(TFListaComprasProduto, Compras)
PRADOMERIS_LISTA_PRODUTO(TFPedidosPendentes, PedidosPendentes)
#undef PRADOMERIS_LISTA_PRODUTO

// "Parâmetros": the four margins "Preço 02" to "Preço 05" of the product;
// Enter moves on, Enter in the last closes.
class TFMargensProdutos : public QDialog {
    Q_OBJECT
public:
    TFMargensProdutos(const double margens[4], QWidget* pai = nullptr);
    QLineEdit* Campos[4] = {};

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
