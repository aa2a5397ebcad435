#pragma once
// A counter sale (PDV): its key, lines, discounts, payments and closing,
// without widgets. The counter windows gather what the cashier types, call
// these rules and show the results; the other counter windows pass their
// differences as a VarianteBalcao instead of copying the rules.
//
// Rows a sale writes: one `Estoque` line per product keyed ("Saída",
// `Faturado` "0" while open); per receipt type with a code one `Faturamento`
// row and its `CAReceber` instalments; at the closing the lines become "1"
// (closed) or "2" (pending), one cash row of `Faturamento`, and for a pending
// sale two `Caixa` rows on the client's current account, all in one
// transaction.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/format/NumeroDigitado.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace sales {

// Messages of the counter sale.
namespace msgbalcao {
inline const QString VendedorIndefinido = QStringLiteral("O vendedor precisa ser determinado");
inline const QString ProdutoNaoCadastrado = QStringLiteral("Produto não cadastrado");
inline const QString VendedorNaoCadastrado = QStringLiteral("Vendedor não cadastrado");
inline const QString DescontoMaximo = QStringLiteral("O desconto máximo permitido é ");
inline const QString UmTipoDeDesconto = QStringLiteral("Apenas é possível um tipo de desconto");
inline const QString CupomEmAndamento = QStringLiteral("Impossível fechar, cupom em andamento");
inline const QString SemPermissao = QStringLiteral("Desculpe, você não tem permissão");
inline const QString FaturadorNaoCadastrado = QStringLiteral("Faturador não cadastrado");
inline const QString MenosDeUmaParcela = QStringLiteral("Impossível calcular para menos de 1 parcela");
inline const QString RecebimentoDiverge = QStringLiteral("Recebimento diverge do total");
inline const QString SemCliente = QStringLiteral("É necessário determinar o cliente.");
inline const QString Sucesso = QStringLiteral("Processo realizado com sucesso.");
inline const QString ImprimirComprovante = QStringLiteral("Imprimir comprovante ?");
inline const QString ClienteDesconhecido = QStringLiteral("PDV - Cliente desconhecido");
inline const QString ClienteNaoCadastrado = QStringLiteral("Cliente não cadastrado");
}

// Where the counter windows differ. The defaults are the plain counter window's.
struct VarianteBalcao {
    // Takes the sale's key (default: TomarChaveVenda).
    std::function<QString(db::Database&)> tomarChave;
    // Net value of an instalment from its gross share and the fee (default:
    // ValorLiquidoParcela).
    std::function<Currency(Currency bruto, double taxa)> valorParcela;
    // Whether the payments cover the total at the closing request (default:
    // whole cents of the payments, truncated, not below those of the total).
    std::function<bool(Currency pago, Currency total)> pagamentoSuficiente;
    // `PCadastro` of a new line from its unit price (default: the same price).
    std::function<Currency(Currency preco)> precoCadastro;
    // A pending sale writes the two current-account rows of the cash book.
    bool lancarPendenciaNoCaixa = true;
    // `Faturado` codes of the lines the closing marks (default: the open "0").
    QStringList faturadosEncerrados = {QStringLiteral("0")};

    // The counter windows of types 4 to 7 (VarianteDoTipo) set these.
    bool semLimiteDesconto = false;       // `ECF.DescontoMaximo` does not apply
    bool percentualSobreTotal = false;    // the percentage comes off the gross total, not line by line
    bool emCentavos = false;              // discounts worked in whole cents
    bool semPercentualCliente = false;    // the price takes no client percentage
    bool pcadastroTabela = false;         // `PCadastro` is the product's `Preco_Tabela`
    // Instalments: `Valor` to the cent, the last taking the rest of the net
    // total, so the instalments add up to what the sale was charged.
    bool liquidoPeloTotal = false;
    bool vlOriginalLiquido = false;       // `VLOriginal` is the instalment's own `Valor`
    bool erNoModoImpressao = false;       // receipt mode marks the closed lines `ER` "T"
    bool ccorrenteNoFaturamento = true;   // the cash row carries `CCorrente`
    bool descontoPorFracao = false;       // every line takes the discount fraction, promotions too
    int tipo = 1;                         // `ECF.Tipo` of the window
};

// The variant of the counter window of `ECF.Tipo` 4, 5, 6 (client panel) or 7.
VarianteBalcao VarianteDoTipo(int tipo);

struct ClienteBalcao {
    QString codigo;           // empty: no client chosen
    QString nome;
    QString classificacao;    // "01" .. "06" pick a price-table percentage
};

struct VendedorBalcao {
    QString codigo;
    QString nome;
    double comissao = 0;
};

struct FaturadorBalcao {
    QString codigo;
    QString descricao;
    double taxa = 0;          // `Taxa01`, percent
};

struct ProdutoBalcao {
    QString produto;
    QString descricao;
    Currency precoTabela;
    Currency grosso;
    Currency custo;
};

// A line keyed in, as the window lists it.
struct LinhaBalcao {
    QString produto;
    QString descricao;        // "DEV - " before it for a returned item
    double quantidade = 0;    // as typed
    Currency preco;           // unit price
    Currency valor;           // quantity × price, to the cent
    bool devolucao = false;
};

// The result of a field left by the cashier: `mensagem` to show when not
// empty, `texto` the field's new text when set, `voltar` puts the focus back.
struct ResultadoCampo {
    QString mensagem;
    std::optional<QString> texto;
    bool voltar = false;
};

// Lookups of the window (prefix and case ignored where the cashier types a
// part of the code; the first code in order wins).
std::optional<VendedorBalcao> ProcurarVendedor(db::Database& banco, const QString& texto);
std::optional<FaturadorBalcao> ProcurarFaturador(db::Database& banco, const QString& texto);
// The counter's client (registered clients outside the current accounts,
// without the reserved codes) whose name is the first, in name order, to
// begin with the text typed: as typed first, then case ignored.
std::optional<ClienteBalcao> ProcurarClienteBalcao(db::Database& banco, const QString& nome);
// A product by its whole code, case ignored.
std::optional<ProdutoBalcao> ProcurarProdutoBalcao(db::Database& banco, const QString& codigo);
// The price consultation: a product by its exact code.
std::optional<ProdutoBalcao> ProdutoExato(db::Database& banco, const QString& codigo);
// The price consultation's stock: live rows dated up to `hoje`.
double EstoqueConsulta(db::Database& banco, const QString& produto, const QDate& hoje);
// `Percentual1` .. `Percentual6` of the first price-table row for a client
// class "01" .. "06"; 0 for any other class.
double PercentualDaClasse(db::Database& banco, const QString& classificacao);
// `ECF.DescontoMaximo` (0 without a row).
double DescontoMaximoECF(db::Database& banco);

// The next sale key from the counter `Numeracao.Chave`, raised first to the
// highest key already stored in `Faturamento`, so a database that numbered
// its sales from that table goes on without repeating a key. The caller's
// transaction, or its own. Throws db::Error.
QString TomarChaveVenda(db::Database& banco);

// The discount fraction of the closing: with the percentage p and the money
// discount d typed, the gross G = (d + total) / (100 - p) × 100 and the
// fraction (G - total) / G; 0 for a total of 0. For showing: the closing
// takes the fraction against the lines as stored (RepartirNasLinhas).
double FracaoDesconto(Currency total, const Exact& percentual, Currency desconto);

// What the counter's boxes that feed no column as typed take, stated once
// for every counter window: a line's quantity in thousandths (the kind of
// line gives its sign), the same as stored (negative for a sale), a unit
// price or a payment in cents, and a percentage (of discount, of
// commission) as typed; none of them with a sign but the stored quantity.
inline constexpr formato::CampoNumero QuantidadeDigitada = formato::Real(3);
inline constexpr formato::CampoNumero QuantidadeDaLinha = formato::Real(3, formato::Sinal::Com);
inline constexpr formato::CampoNumero ValorDoBalcao = formato::Dinheiro(2);
inline constexpr formato::CampoNumero PercentualDoBalcao = formato::Percentual();

// A percentage or rate as the cashier typed it ("12,345", "2.5"): the
// decimal typed, digit for digit (never through a double); 0 when empty or
// not a number.
Exact PercentualDigitado(const QString& texto);

// A line's amount: quantity × unit price × 100 rounded to a whole number
// (halves to even), over 100; the sign of the quantity given.
Currency ValorDaLinha(Currency preco, double quantidade);
// The fee of a receipt type: Taxa01 % of the value, to the cent.
Currency TaxaDoRecebimento(Currency valor, double taxa);

// A price plus a percentage of it (the client's class): base + base × pct /
// 100, to the ten-thousandth, halves to even.
Currency PrecoComPercentual(Currency base, double percentual);

// A line as the closing reprices it: its unit price and its stored quantity
// (negative for an exit).
struct PrecoLinha {
    Currency preco;
    double quantidade = 0;
};
// The unit prices after a discount: every line takes the same fraction off
// its price, Preco − Preco × f, at the price's four places (halves to even),
// f the fraction that takes the lines' value, Σ Preco × −Quantidade, to
// `total`. What those roundings leave of `total` (a few ten-thousandths) is
// spread by largest remainder, one ten-thousandth per line at most, so no
// price strays more than that from Preco × (1 − f) nor changes its sign.
// The lines then add up to `total` exactly when every quantity sold is one
// unit, and as near as their quantities allow otherwise (short of the
// largest quantity's ten-thousandth). Lines worth nothing in all: the
// prices unchanged.
QList<Currency> RepartirNasLinhas(Currency total, const QList<PrecoLinha>& linhas);

class CounterSale {
public:
    explicit CounterSale(db::Database& banco, VarianteBalcao variante = {});

    // ---- state of the sale being entered
    QString ChaveVenda;
    Currency TotalCupom;
    Currency TotalPago;
    Currency TotalCartoes;
    Currency TotalTaxas;
    Currency ValorAnterior;
    bool ModoImpressao = false;
    bool CupomAberto = false;

    // Who sells and who buys; set by the window as the cashier chooses.
    VendedorBalcao Vendedor;
    ClienteBalcao Cliente;
    QString Responsavel;      // login name
    QString Pedido;           // order number typed (types 4 to 6), into `Faturamento.Pedido`

    // The sale day (tests fix it; default today).
    QDate Hoje = QDate::currentDate();

    // Takes the key once per sale (the first of: seller left, first line).
    const QString& GarantirChave();
    // Takes a new key whether or not the sale had one (type 7: each exit of
    // the seller field) until the sale's first line; then the key stays.
    const QString& NovaChave();

    double PercentualCliente() const;
    // Unit price: `Grosso` with "Desconto" ticked, else `Preco_Tabela`,
    // plus the client's percentage.
    Currency PrecoUnitario(const ProdutoBalcao& p, bool desconto) const;

    // Keys a line (Enter in the product code): writes its row and updates
    // TotalCupom. A message (and nothing written) for a missing seller or
    // an unknown product. Throws db::Error.
    std::optional<LinhaBalcao> LancarLinha(const QString& codigo, double quantidade, bool desconto, bool devolucao,
                                           QString* mensagem);

    // Discounts and payments: Entrar* when the field takes the focus (its
    // value), Sair* when it is left (its value, and the other discount's).
    void EntrarDescontoPercentual(const Exact& p);
    ResultadoCampo SairDescontoPercentual(Exact p, Currency outroDesconto);
    void EntrarDescontoValor(Currency v);
    ResultadoCampo SairDescontoValor(Currency v, const Exact& outroPercentual);
    void EntrarPagamento(Currency v) { ValorAnterior = v; }
    void SairPagamento(Currency v);
    // Total of the open lines with percentage p off every line outside the
    // promotion groups.
    Currency TotalComPercentual(const Exact& p);

    // Payment entry starts (F11 without receipt, F12 with).
    void IniciarPagamento(bool imprimir);

    // A receipt type: with a code, its `Faturamento` row and n instalments
    // (returns their `Chave2`, in order); without, only the totals. Checks
    // the count first. Throws db::Error.
    struct Recebimento {
        FaturadorBalcao faturador;   // code empty: value without a code
        Currency valor;
        QDate primeiroVencimento;    // empty: today
        int parcelas = 1;
    };
    QList<qint64> LancarRecebimento(const Recebimento& r, QString* mensagem);

    // The closing request: whether the payments cover the total.
    bool PodeEncerrar() const;

    struct Encerramento {
        QString tipo = QStringLiteral("1");   // "1" closed, "2" pending
        Currency pendente;                     // left on the current account
        Exact percentual;                      // EDesconto1
        Currency desconto;                     // EDesconto2
        Currency dinheiro;                     // EDinheiro
        Currency cheque;                       // ECheque
    };
    struct ResultadoEncerramento {
        QString chave;
        Currency troco;
        double fracao = 0;
        bool imprimir = false;
        QString tipo;
    };
    // Closes the sale in one transaction; on failure nothing is written, the
    // sale stays open and db::Error is thrown. Afterwards the window is idle:
    // totals of the sale 0, CupomAberto cleared (ChaveVenda, TotalCartoes and
    // TotalTaxas kept until the next sale starts).
    ResultadoEncerramento Encerrar(const Encerramento& e);
    // The pending sale (F10): the cash-book rows and the closing with kind
    // "2". A message and nothing written without a client. `percentual` and
    // `desconto` are the discount typed before the window zeroed its fields:
    // the lines take it, so they add up to the amount left on the client's
    // account and the pending order later bills that same amount.
    std::optional<ResultadoEncerramento> Pendencia(bool imprimir, QString* mensagem, const Exact& percentual = {},
                                                   Currency desconto = {});

    // Test hook: runs inside the closing's transaction after its writes.
    std::function<void()> AntesDeConfirmarEncerramento;

    // The open lines this sale wrote, as the window shows them. The closing
    // finds exactly these, at these prices and quantities, or refuses
    // (db::Stale: another workstation changed or cancelled the sale) and
    // writes nothing. A window that writes lines itself registers them.
    void RegistrarLinha(qint64 id, Currency preco, double quantidade);
    void EsquecerLinha(qint64 id);
    void EsquecerLinhas() { m_linhas.clear(); }
    int LinhasAbertas() const { return int(m_linhas.size()); }
    // After a refusal: reads the sale's open lines again and restarts its
    // total from them (each line to the cent, no discount); the payments
    // typed are kept. Returns the lines, in the order they were keyed.
    QList<LinhaBalcao> Sincronizar();

    db::Database& banco() { return m_banco; }
    const VarianteBalcao& variante() const { return m_variante; }

private:
    struct LinhaAberta {
        qint64 id = 0;
        Currency preco;
        double quantidade = 0;
    };
    // An open line of the sale as read inside the closing.
    struct LinhaLida {
        LinhaAberta linha;
        QString produto, descricao;
        bool promocao = false;   // its group sells at full price under a percentage
    };
    QList<LinhaLida> lerLinhasAbertas();
    void conferirLinhas(const QList<LinhaLida>& lidas) const;
    Exact brutoAntesDoPercentual() const;

    db::Database& m_banco;
    VarianteBalcao m_variante;
    Exact m_percentualAnterior;
    bool m_chaveDaVenda = false;   // ChaveVenda belongs to the sale being entered
    QList<LinhaAberta> m_linhas;   // open lines of ChaveVenda written by this sale
};

}
