#pragma once
// The counter sale with a client panel (`ECF.Tipo` 4, 5 and 6): the price
// offered to the client, the price floor of users who may not change prices,
// the two sellers' commissions, the client's credit limit, the client found
// by the digits of its CPF, products registered at the counter, the stock of
// the products as it stood when the window opened, and the line a sale
// writes. The sale's key, payments and closing are CounterSale's, run with
// VarianteDoTipo.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "sales/CounterSale.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace sales {

namespace msgbalcao5 {
inline const QString CadastrarProduto = QStringLiteral("Produto não cadastrado, deseja cadastrar?");
inline const QString CadastrarCliente = QStringLiteral("Cliente não cadastrado, deseja Cadastrar ?");
inline const QString AcimaDoLimite = QStringLiteral("Cliente acima do seu limite em ");
inline const QString ProcureGerente = QStringLiteral(" procure o seu gerente");
inline const QString AvisoLimite = QStringLiteral("Aviso!, Este cliente acima do seu limite em ");
inline const QString SemPermissaoPreco = QStringLiteral("Sem permissão para alterar preço");
inline const QString DesejaExcluir = QStringLiteral("Deseja excluir?");
inline const QString ExcluirVenda = QStringLiteral("Deseja excluir esta venda ?");
inline const QString ClienteDesconhecido = QStringLiteral("Cliente desconhecido de PDV");
inline const QString CadastroEmPDV = QStringLiteral("Cadastro em PDV");
inline const QString ReducaoZ = QStringLiteral("Efetuar redução Z?");
inline const QString CancelarCupomFiscal = QStringLiteral("Cancelar último cupom fiscal emitido?");
}

struct ProdutoBalcao5 {
    QString produto, descricao, grupo;
    Currency precoTabela, grosso, custo;
    double icms = 0;
};
// A product by its exact code.
std::optional<ProdutoBalcao5> ProdutoBalcaoPainel(db::Database& banco, const QString& codigo);

// The price offered: base (`Grosso` with "DC", else `Preco_Tabela`) plus the
// client's percentage, to four decimals.
Currency PrecoLista(Currency base, double percentualCliente);
// A line sold below the offered price (by more than a tenth of a cent) earns
// 3 percent instead of the seller's commission.
double ComissaoDaLinha(Currency preco, Currency precoLista, double comissao);
// "DC" ticked halves the commission (to the cent), cleared doubles it.
double ComissaoDC(double comissao, bool marcado);
// A commission typed: empty is 0; not a number or negative: nothing.
std::optional<double> LerComissao(const QString& texto);
// A quantity typed ("2,5"): thousandths, negative for a sale, positive for
// an exchange ("TR"); not a number: nothing.
std::optional<double> LerQuantidadeBalcao(const QString& texto, bool troca);

// The price floor: a user without the right to change prices cannot sell
// below the offered price.
struct PisoPreco {
    Currency preco;
    bool elevado = false;
};
PisoPreco AplicarPisoPreco(Currency preco, Currency precoLista, bool podeAlterarPreco);

// The credit limit: the client's open receivables (due after `hoje` or not
// received, not cancelled) plus the sale so far, against `Limite`.
struct LimiteCliente {
    Currency aberto;
    Currency limite;
    bool excedido = false;
    Currency excesso;   // total - limite
};
LimiteCliente VerificarLimiteCliente(db::Database& banco, const QString& cliente, Currency totalVenda,
                                     const QDate& hoje);

// The client whose `CGC` has the digits of `texto` (Sonumero), among the
// panel's clients in name order; nothing when none.
std::optional<QString> ClientePorCPF(db::Database& banco, const QString& texto);

// The stock of every product, by one grouped statement, as the window shows
// it until it is closed.
QHash<QString, double> EstoqueNaAbertura(db::Database& banco);

// Registers a product typed at the counter through the data module's product
// dataset (its code stays the key): `Custo` 0, `ICMS` 17, `ICMS2` 12,
// `Embalagem` "Cadastro em PDV". A message when the user lacks the right or
// the register refuses it; empty when written. Throws db::Error.
QString CadastrarProdutoBalcao(db::Database& banco, const QString& codigo, const QString& descricao);

// One line keyed in the panel window.
struct EntradaLinha5 {
    ProdutoBalcao5 produto;
    Currency precoLista;
    Currency preco;            // typed in `MPreco`
    double quantidade = 0;     // signed, as stored
    QString cliente;           // panel's client code (empty: none shown)
    QString nomeCliente;
    VendedorBalcao vendedor;   // first seller (code, commission typed)
    std::optional<VendedorBalcao> vendedor2;
    bool verificarLimite = false;   // the panel shows a client and the change field is empty
    bool podeAlterarPreco = false;  // right `CAR`
    bool liberaBloqueio = false;    // right `LibBloqueio`
};
struct ResultadoLinha5 {
    bool gravada = false;
    QStringList mensagens;     // in the order the window shows them
    Currency preco;            // the price stored (raised to the floor)
    double comissao = 0;
    qint64 id = 0;             // `Estoque.Chave2`
};
// Takes the sale's key when it has none, checks the credit limit, applies the
// floor, writes the line and adds it to TotalCupom (whole cents). Throws
// db::Error (nothing written, the total unchanged).
ResultadoLinha5 LancarLinhaBalcao5(CounterSale& venda, const EntradaLinha5& e);

// TotalCupom of the sale's open lines (`Chave1`, `Faturado` "0"), per line
// `Preco` x `Quantidade` x -1 rounded to the cent.
Currency TotalLinhasBalcao5(db::Database& banco, const QString& chave);
// Deletes one open line and takes it off the total; "Cancelar venda"
// deletes every open line of the sale. Throw db::Error.
void ExcluirLinhaBalcao5(CounterSale& venda, qint64 id);
void CancelarVendaBalcao5(CounterSale& venda);

}
