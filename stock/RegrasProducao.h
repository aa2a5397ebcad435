#pragma once
// The rules of production: formulas (percentages, raw-material total,
// labour cost), orders (keys, header checks, "Produzir", lock, cancel,
// closing clean-up) and the rows every writer of an order's stock rows goes
// through: the production window's grids, "Produzir" and the releases and
// lot dialog that come later. No widget here: tests call them directly.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Parent.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace producao {

// ---- texts the user reads
inline const QString MensagemSemFormula = QStringLiteral("Produto sem fórmula cadastrada");
inline const QString MensagemDocumentoUsado = QStringLiteral("Documento já utilizado");
inline const QString MensagemPercentual = QStringLiteral("Percentual total incorreto.");
inline const QString MensagemExcederEstoque = QStringLiteral("Sem permissão para exceder estoque para o produto: ");
inline const QString MensagemBloqueada = QStringLiteral("Esta produção está bloqueada: nada foi alterado.");
inline const QString MensagemCancelada = QStringLiteral("Esta produção está cancelada: nada foi alterado.");
inline const QString PerguntaCancelar = QStringLiteral("Deseja cancelar a produção?");
inline const QString MensagemDescricaoObrigatoria = QStringLiteral("Descrição obrigatória");
inline const QString Historico = QStringLiteral("Transformação / Produção");
inline const QString OrigemAuditoria = QStringLiteral("Produção");

// ---- formulas
// Product lines must total 100 %: each `Percentual` x 10000 is added to an
// integer total, rounded after each addition; true when the total is
// exactly 1000000, or when there are no product lines.
bool PercentualCorreto(const QList<double>& percentuais);
// The top panel's total: the sum of -`Quantidade` of the raw-material lines.
double TotalMateriaPrima(const QList<double>& quantidades);
QString TextoTotalMateriaPrima(double total);   // "%8.3n"
// Labour cost of a line: the monthly salary over 190 hours, per minute,
// times the minutes, computed exactly and rounded once to the currency's
// four places (halves to even).
Currency CustoMaoDeObra(Currency salario, double minutos);
// The level box: "1" -> 0 ... "3" -> 2; -1 for anything else.
int IndiceNivel(const QString& manipulacao);
// The user's production level ("0" all, "1" to "3") gives no access to
// formulas: "4" ("Sem acesso") and anything else the permissions window
// would show as "Sem acesso" (an empty or unknown level).
bool SemAcessoFormulas(const QString& nivelUsuario);

// Runs on closing the formula editor when its first product line has a
// quantity above zero: computes the formula's standard cost and writes the
// unit cost into the register (the service's when `servico`). The cost
// routines fill it; until then nothing is written.
extern std::function<void(db::Database& banco, const QString& transformacao, bool servico)> CustoPadraoFormula;
// Runs at the end of "Produzir", on leaving a stock grid and on closing the
// production window: the cost routine of an order. Empty until the cost
// routines land.
extern std::function<void(db::Database& banco, const QString& producao)> CustoProducao;

// ---- keys
// Runs `inserir(chave)` in one transaction with the next key of
// `tabela`.`coluna` (fixed names): `primeiro` when the table is empty, else
// the highest key plus one, zero-padded to `largura` (0: the length of the
// highest key). When another workstation took the key first (the insert
// fails and the key now exists) the next one is taken and the insert runs
// again. Returns the key written. Throws db::Error.
QString InserirComChaveNova(db::Database& banco, const QString& tabela, const QString& coluna,
                            const QString& primeiro, int largura, int larguraColuna,
                            const std::function<void(const QString& chave)>& inserir);
// The next key as above, without writing (what a new row shows).
QString ProximaChave(db::Database& banco, const QString& tabela, const QString& coluna, const QString& primeiro,
                     int largura, int larguraColuna);

// ---- orders
enum class Lado { MateriaPrima, ProdutoAcabado };

// The order the labour and machine lines belong to (their `Chave`): lines
// are written only while it is there and not cancelled.
std::shared_ptr<db::Parent> PaiDaOrdem(db::Database& banco);

struct Ordem {
    QString producao;
    QDate data;
    QString documento;
    QString formula;       // the product made
    double quantidade = 0;
    qint64 unidade = 0;
    QString lote;
    QDate validade;
    QDate cancelamento;    // null while live
    bool bloqueada = false;   // `Impresso` "T"
    bool existe = false;
};

// One stock row of an order, as its writer holds it.
struct LinhaProducao {
    qint64 chave2 = 0;     // 0: not yet written
    QString produto;
    double quantidade = 0;
    double unidade = 0;
    double desconto = 0;
    QString lote;
    QString armazenamento;
    QDate data;
    QDate validade;
    std::optional<Currency> custo;   // the product's cost, set when the product changes
};

// What the rows of one side are, as SQL over `Estoque` (rows of the order
// of type "Produção").
QString CondicaoLado(Lado lado);

class RegrasProducao {
public:
    // `cadastros` holds the product register (`Cad_Produtos`).
    RegrasProducao(db::Database& banco, db::Database& cadastros);
    explicit RegrasProducao(db::Database& banco) : RegrasProducao(banco, banco) {}

    Ordem LerOrdem(const QString& producao);
    // The formula head of a product; empty when it has none.
    QString FormulaDoProduto(const QString& produto);
    // Another order (not `producao`) with the same document.
    bool DocumentoUsado(const QString& producao, const QString& documento);
    // The message that refuses a change of the order's rows, empty when
    // the order is live and open.
    static QString Recusa(const Ordem& ordem);

    // ---- the rules of a stock row, at each change of a field
    // A raw-material row keeps its quantity and units negative.
    static void AplicarSinal(Lado lado, LinhaProducao& l);
    // `Quantidade` changed: sign, then (raw material) the stock check.
    // Returns the message shown, when the stock check refused.
    std::optional<QString> AoMudarQuantidade(Lado lado, LinhaProducao& l);
    // `Unidade` changed: with the product's `QtdVolumes` set and units not
    // zero the quantity becomes units x volumes; then as a quantity change.
    std::optional<QString> AoMudarUnidade(Lado lado, LinhaProducao& l);
    // `Produto` changed: the row takes the product's cost.
    void AoMudarProduto(LinhaProducao& l);
    // The stock check of a raw-material row (not for services): the stock
    // of the product without this row, less the row's quantity, may not go
    // below zero unless the user may exceed the stock. Refused: the
    // quantity becomes 0 and the message is returned (once, also when the
    // stock was negative already).
    std::optional<QString> VerificarEstoque(LinhaProducao& l);

    // Writes the row (insert when `chave2` is 0, else update) with every
    // field production sets, then its audit row. False, writing nothing,
    // when a new row would go into a locked or cancelled order.
    bool Gravar(const Ordem& ordem, Lado lado, LinhaProducao& l);
    // The rows of one side of an order, in row order.
    QList<LinhaProducao> Linhas(const QString& producao, Lado lado);

    // The actions on an order act on it as the window showed it
    // (`mostrada`; without it, as the action read it at its start): inside
    // the action's transaction, before anything is written, the order must
    // still be there, cancelled or live and locked or open as shown, with
    // the quantity and units shown. Another workstation's change throws
    // db::Stale and nothing is written.
    void ConferirOrdem(const Ordem& mostrada);

    // "Produzir": the formula's lines copied into the order (labour lines
    // generated before are replaced, typed ones stay; the stock rows of both
    // sides are rewritten), in one transaction. `recusa` says why nothing
    // changed; `mensagens` are the stock checks' refusals.
    struct Resultado {
        QString recusa;
        QStringList mensagens;
    };
    Resultado Produzir(const QString& producao, const std::optional<Ordem>& mostrada = std::nullopt);

    // Locks the order ("Bloqueiar edição").
    void Bloquear(const QString& producao, const std::optional<Ordem>& mostrada = std::nullopt);
    // Cancels the order: `Cancelamento` today, its stock rows cancelled and
    // an audit row, in one transaction. Returns the refusal, empty when done.
    QString Cancelar(const QString& producao, const std::optional<Ordem>& mostrada = std::nullopt);
    // Closing the window: the zero-quantity rows of this order go.
    void RemoverLinhasZeradas(const QString& producao);
    // Ctrl+Delete on a row of the order: its stock row goes (only a
    // production row of that order).
    void ExcluirLinha(const QString& producao, qint64 chave2);

    struct Produto {
        bool existe = false;
        QString descricao, unidade, localizacao;
        Currency custo, precoTabela, custoRateiado;
        std::optional<double> qtdVolumes;
        bool servico = false;
        std::optional<double> rendimentoEsperado;
    };
    Produto LerProduto(const QString& produto);

    // ---- releases and lots (LotesProducao.cpp)
    // "Liberar matéria prima / custos": stamps `Inicio`, replaces the
    // raw-material rows from the formula (drawn from the lots in stock when
    // `lotesAutomaticos`) and the generated labour lines, in one
    // transaction. No cost run.
    Resultado LiberarMateriaPrima(const QString& producao, bool lotesAutomaticos,
                                  const std::optional<Ordem>& mostrada = std::nullopt);
    // "Liberar produto acabado": stamps `Final`, replaces the finished rows
    // from the formula (each post registers its lot), in one transaction;
    // the caller then runs the cost routine.
    Resultado LiberarProdutoAcabado(const QString& producao, const std::optional<Ordem>& mostrada = std::nullopt);
    // "Dividir em lotes": the raw-material row `linha` spread over the
    // product's listed lots; what the lots cannot cover stays in one more
    // row without lot. One transaction; the row must still have the
    // quantity shown. Returns the stock checks' refusals.
    Resultado DividirEmLotes(const QString& producao, const LinhaProducao& linha,
                             const std::optional<Ordem>& mostrada = std::nullopt);

private:
    // The order the action acts on, read now, with the state and quantities
    // shown when given.
    Ordem ordemDaAcao(const QString& producao, const std::optional<Ordem>& mostrada);
    void gerarMaoDeObra(const QString& producao, const QString& formula, double quantidade);
    bool compradoComER(const QString& produto);
    db::Database& m_banco;
    db::Database& m_cadastros;
};

}
