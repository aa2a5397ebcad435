#pragma once
// "Localizar produtos": finds one product, or several with quantities, and
// hands the choice back to its opener: one product's code and reference, or
// the list of products with their quantities (which openers put into a
// product field as the multi-pick text "|" code "|" quantity "|" ...,
// produtos::TextoEscolhido).
//
// Lists active products (no services) whose `Grade` is "I" or "P", with
// their stock, reservations and price-list prices; searches by description
// or bar code, code, reference and application; filters by group and
// supplier; and, from its pop-up menu, the variant grid, the photo, the
// detailed application, similar products, the formula's raw materials and
// the clone of a product.
#include "platform/db/Query.h"
#include "platform/ui/DialogoLocalizar.h"
#include "registrations/ConsultaProdutos.h"

#include <QHash>
#include <QSet>
#include <functional>

class QLineEdit;
class QMenu;
class QToolButton;

// The list: reads the stock and reservations of each window of rows it
// fetches (the products on screen) by one grouped statement each.
class ListaProdutos : public db::Query {
public:
    explicit ListaProdutos(db::Database& banco);
    const produtos::EstoqueTela* Estoque(const QString& produto) const;

protected:
    std::vector<db::Row> fetch(Dir d, const db::Row* anchor, int n) override;
    void sourceClosed() override;

private:
    db::Database& m_banco;
    QHash<QString, produtos::EstoqueTela> m_estoques;
    QSet<QString> m_lidos;
};

class TFProdutos2 : public ui::DialogoLocalizar {
    Q_OBJECT
public:
    // `somenteTabela`: start with only the price-list products (`Tabela`
    // "T"); the production windows open it with every product.
    // `banco`: the products' database (null: the data module's "Ravavozov").
    explicit TFProdutos2(bool somenteTabela = true, db::Database* banco = nullptr, QWidget* pai = nullptr);
    ~TFProdutos2() override;

    ListaProdutos QProdutos;
    QLineEdit *ECodigo = nullptr, *EReferencia = nullptr, *EAplicacao = nullptr, *ECodigoBarras = nullptr;
    QToolButton *SBGrupo = nullptr, *SBFornecedor = nullptr;
    QLineEdit *EGrupo = nullptr, *EFornecedor = nullptr;
    QLineEdit *DBEAplicacao = nullptr, *DBELocalizacao = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // The product current when the dialog last closed (kept for the run).
    static QString UltimoProduto;

    // Windows this dialog opens modally (the pickers give their choice);
    // tests replace them.
    static std::function<std::optional<ui::Escolha>()> MostrarGrupos, MostrarFornecedores;
    static std::function<void(const QString& produto)> MostrarFoto;
    static std::function<std::optional<ui::Escolha>(db::Database&, const QString& referencia)> MostrarGrade;
    static std::function<void(const QString& texto)> MostrarAplicacao;

    // ---- the user's actions
    void ELocalizarEnter() override;                // description box
    void ELocalizarChange(const QString& texto) override;
    void ECodigoEnter();
    void EReferenciaEnter();
    void EReferenciaChange(const QString& texto);
    void EAplicacaoEnter();
    void EAplicacaoChange(const QString& texto);
    void ECodigoBarrasEnter();
    void ECodigoBarrasChange(const QString& texto);
    void SBGrupoClick(bool pressionado);
    void SBFornecedorClick(bool pressionado);
    void RadioGroup1Click(int) override {}
    void DBGrid1CellClick() override {}
    void DBGrid1DblClick() override;
    void DBGrid1Enter() override;
    void AplicacaoDetalhadaClick();
    void ClonarProdutoClick();
    void FotoProdutoClick();
    void GradeProdutosClick();
    void ProdutosSimilaresClick();
    void UsarProdutosFormulaClick();
    void done(int r) override;

    const produtos::BuscaProdutos& busca() const { return m_busca; }
    int Perfil() const { return m_perfil; }
    // Grid rows selected, in grid order (the current row when none is).
    QList<int> LinhasSelecionadas() const;

private:
    void reabrir();
    void irParaUltimo(const QString& produto);
    void seguirLinha();
    void escolherUm();
    void aplicarPerfil();
    QString atual(const char* campo) const;
    QVariant valorLinha(int linha, const QString& campo) const;   // a grid row's value
    struct Calculo {
        db::Field *produto = nullptr, *estoque = nullptr, *reservas = nullptr, *saldo = nullptr;
        db::Field* precos[20] = {};
        db::Field* tabelas[20] = {};
    };
    Calculo m_calculo;
    db::Database& m_banco;
    produtos::BuscaProdutos m_busca;
    // The product whose similar products are listed: the grid goes back to
    // it when the list of similar products is left.
    QString m_produtoConsultado;
    int m_perfil = 0;
};

namespace registrations {
// Declares the products' lookup tables and registers "TFProdutos2" (window
// and lookup) and "TFFotoProduto" in the command registry. Call at start-up
// before the tables are created.
void RegistrarLocalizarProdutos();
inline const QStringList ComandosLocalizarProdutos = {QStringLiteral("TFProdutos2"), QStringLiteral("TFFotoProduto")};
}
