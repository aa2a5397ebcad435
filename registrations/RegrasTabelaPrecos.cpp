/*
 * Changes the prices and costs of listed products in bulk and keeps the price history and
 * exclusion marks. A SelecaoTabela becomes structured conditions, which SqlCondicoes renders to
 * SQL with bound values; lerListadosTabela reads the matching rows inside the caller's
 * transaction. New amounts are worked out in Exact and pass a range check, then go back either in
 * batches or row by row with history. The public bulk changes run through SemEstouroDePreco, which
 * turns a range overflow into a db::Error once the transaction has been left. Helpers that open no
 * transaction, such as GravarMudancaPreco and GravarValoresEmLotes, count on the caller's.
 */
#include "registrations/RegrasTabelaPrecos.h"

#include "core/Numeracao.h"
#include "core/USenha.h"
#include "registrations/Arredondamentos.h"
#include "registrations/RegrasProdutos.h"
#include "platform/db/Keyset.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"

#include <QDateTime>
#include <QFileInfo>
#include <limits>
#include <stdexcept>

namespace registrations {

namespace {

// The hook lives in a function-local static, so it exists from the first call on, whichever of the
// setter or the bulk changes comes first.
AntesDeAtualizarProduto& ganchoAtualizacaoTabela()
{
    static AntesDeAtualizarProduto f;
    return f;
}

const QString kOrigemTabela = QStringLiteral("Tabela");

db::Condition condicaoTabela(const char* coluna, db::Op op, const QVariant& valor, bool ci = false)
{
    return db::Condition{QString::fromLatin1(coluna), op, valor, ci};
}

// The values go by position, not by name: v1 is the first column the caller asked for. The
// increases ask for Grosso and Preco_Tabela (v1, v2), while atualizarPrecosTabela asks for
// Preco_Tabela, MoedaEstrangeira, Custo and Margem (v1 to v4). Reordering a caller's column list
// means changing the code that reads these fields too.
struct LinhaPrecoTabela {
    QString produto;
    QVariant v1, v2, v3, v4;   // values as the statement lists them (C++ forms)
};

// The listed products with the columns asked, read inside the caller's transaction.
std::vector<LinhaPrecoTabela> lerListadosTabela(db::Database& banco, const SelecaoTabela& s,
                                                const QList<QPair<QString, db::FieldType>>& colunas)
{
    QVariantList valores;
    QList<db::Condition> c = CondicoesTabela();
    // The table's own conditions are always joined to the selection's, so a bulk change cannot
    // reach the reserved "0000", an inactive product or one outside the price table, whatever the
    // selection holds.
    c << CondicoesSelecao(s);
    QStringList nomes;
    for (const auto& col : colunas) nomes << col.first;
    const QString texto = QStringLiteral("SELECT Produto, %1 FROM Cad_Produtos WHERE %2 ORDER BY Produto")
                              .arg(nomes.join(QStringLiteral(", ")), SqlCondicoes(banco.backend(), c, valores));
    auto q = db::sql::exec(banco, texto, valores);
    std::vector<LinhaPrecoTabela> linhas;
    while (q->next()) {
        LinhaPrecoTabela l;
        l.produto = q->value(0).toString();
        QVariant* destino[] = {&l.v1, &l.v2, &l.v3, &l.v4};
        // Result column 0 is Produto, so the asked column i is found at i + 1. Columns past the
        // fourth would be selected but not kept.
        for (int i = 0; i < colunas.size() && i < 4; ++i)
            *destino[i] = db::sql::fromDb(banco.backend(), colunas[i].second, q->value(i + 1));
        linhas.push_back(std::move(l));
    }
    // Checked before the list is handed on, because a list cut short by a failed read would leave
    // some products at the old price while the change seemed complete.
    db::sql::checkFetch(*q);
    return linhas;
}

bool nuloTabela(const QVariant& v) { return !v.isValid() || v.isNull(); }
// The variant carries the raw integer of the Currency, not a decimal amount. A null comes out as
// 0, so callers that must tell empty from zero ask nuloTabela first.
Currency moedaTabela(const QVariant& v) { return Currency::fromRaw(v.toLongLong()); }
QVariant paraBancoTabela(db::Database& banco, Currency c)
{
    return db::sql::toDb(banco.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
}

// Runs inside the open transaction, so an exception from the hook abandons the whole change. With
// no hook set it does nothing.
void avisarAtualizacaoTabela(const QString& produto)
{
    if (ganchoAtualizacaoTabela()) ganchoAtualizacaoTabela()(produto);
}

}

// Writes the new values by statements of a few hundred products each, so
// a change of thousands of products costs dozens of statements, not
// thousands (a server answers each one over the network).
void GravarValoresEmLotes(db::Database& banco, const QStringList& colunas, const std::vector<NovosValoresTabela>& novos)
{
    // Bounds the parameters of one statement: two columns and 64 products bind 2 x 2 x 64 + 64 =
    // 320 values. 1000 products take 16 statements, the last with 40 products; an empty list runs
    // none.
    constexpr size_t kLote = 64;
    for (size_t inicio = 0; inicio < novos.size(); inicio += kLote) {
        const size_t fim = std::min(novos.size(), inicio + kLote);
        QStringList sets;
        QVariantList valores;
        for (int c = 0; c < colunas.size(); ++c) {
            QString caso = colunas[c] + QStringLiteral(" = CASE Produto");
            for (size_t i = inicio; i < fim; ++i) {
                // Bound values must follow the order of the question marks: for each column its
                // product and value pairs, and after all columns the products of the IN list. The
                // CAST gives the bound value a money type with four places, since a bare parameter
                // inside CASE may carry none.
                caso += QStringLiteral(" WHEN ? THEN CAST(? AS NUMERIC(18,4))");
                // The first column takes v1 and any later one v2, so a third column would need a
                // new field in NovosValoresTabela.
                valores << novos[i].produto << (c == 0 ? novos[i].v1 : novos[i].v2);
            }
            // ELSE keeps the column's present value; without it, CASE would give null to a row
            // that no WHEN matches.
            sets << caso + QStringLiteral(" ELSE ") + colunas[c] + QStringLiteral(" END");
        }
        QStringList marcas;
        for (size_t i = inicio; i < fim; ++i) {
            marcas << QStringLiteral("?");
            valores << novos[i].produto;
        }
        db::sql::exec(banco, QStringLiteral("UPDATE Cad_Produtos SET %1 WHERE Produto IN (%2)")
                                 .arg(sets.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                      valores);
    }
}

void DeclararTabelaMudancaPrecos()
{
    // The static's initializer runs once, so repeated calls do not declare the table again.
    static const bool feito = [] {
        // Appended only: one row per change of a list price or a cost made
        // in the price table grid. The stock valuation reads the cost in
        // force at a date from it, by product, kind and date.
        db::Schema::add(db::TableDef(QStringLiteral("MudancaPrecos"))
                            .text(QStringLiteral("Produto"), 30)
                            .dateTime(QStringLiteral("Data"))
                            .text(QStringLiteral("Tipo"), 10)
                            .text(QStringLiteral("Responsavel"), 50)
                            .money(QStringLiteral("Anterior"))
                            .money(QStringLiteral("Novo"))
                            .index({QStringLiteral("Produto"), QStringLiteral("Tipo"), QStringLiteral("Data")}));
        return true;
    }();
    (void)feito;
}

// An unconfigured name gives an empty result, as there is nothing to refuse. Parameters that
// cannot be read give their own error text, and SQLite is exempt from the password rule.
QString ProblemaConexaoTabelaPrecos(const db::NamedConnections& conexoes, const QString& nome)
{
    if (!conexoes.configured(nome)) return {};
    db::ConnectionParams p;
    QString erro;
    if (!conexoes.params(nome, &p, &erro)) return erro;
    if (p.backend != db::Backend::SQLite && p.password.isEmpty())
        return QStringLiteral("O banco de dados %1 está configurado sem senha em %2; informe a senha do usuário %3.")
            .arg(nome, QFileInfo(conexoes.settingsFile()).fileName(), p.user.isEmpty() ? QStringLiteral("do banco") : p.user);
    return {};
}

QList<db::Condition> CondicoesTabela()
{
    return {condicaoTabela("Produto", db::Op::Ne, QStringLiteral("0000")),
            condicaoTabela("Tabela", db::Op::Eq, QStringLiteral("T")),
            condicaoTabela("Inativo", db::Op::Eq, QStringLiteral("F"))};
}

// `partes` is a bit mask, so a reader that handles one part itself leaves its bit out: TodasPartes
// without ParteGrupo is 31 - 2 = 29. Parts that are chosen but inactive in `s` add no condition.
QList<db::Condition> CondicoesSelecao(const SelecaoTabela& s, int partes)
{
    QList<db::Condition> c;
    if (partes & ParteTipo) {
        // Total matches neither test and so adds no condition on Servico.
        if (s.tipo == TipoProduto::Produtos) c << condicaoTabela("Servico", db::Op::Eq, QStringLiteral("F"));
        if (s.tipo == TipoProduto::Servicos) c << condicaoTabela("Servico", db::Op::Ne, QStringLiteral("F"));
    }
    if ((partes & ParteGrupo) && s.grupoAtivo) {
        if (s.modoSuperGrupo) {
            QVariantList grupos;
            for (const QString& g : s.gruposDoSuperGrupo) grupos << g;
            // Added even when the supergroup has no groups; dropping the condition then would
            // widen a bulk change to every group.
            c << condicaoTabela("Grupo", db::Op::In, grupos);
        } else {
            c << condicaoTabela("Grupo", db::Op::Eq, s.grupo);
        }
    }
    if ((partes & ParteFornecedor) && s.fornecedorAtivo) c << condicaoTabela("Codigo", db::Op::Eq, s.fornecedor);
    if ((partes & ParteIntervalo) && s.intervaloAtivo) {
        // Both ends belong to the range, and the codes are compared as text, not as numbers.
        c << condicaoTabela("Produto", db::Op::Ge, s.codigoInicial);
        c << condicaoTabela("Produto", db::Op::Le, s.codigoFinal);
    }
    // An active range wins: a description still filled in is then ignored.
    if ((partes & ParteDescricao) && !s.intervaloAtivo && !s.descricao.isEmpty())
        c << condicaoTabela("Descricao", db::Op::Contains, s.descricao, true);
    return c;
}

QString SqlCondicoes(db::Backend b, const QList<db::Condition>& condicoes, QVariantList& valores)
{
    QStringList partes;
    // Each condition is copied, so qualifying the column name leaves the caller's list as it was.
    // Values are appended in the order of the conditions, which must stay the order of their marks
    // in the text; values already in `valores` belong to marks that come earlier.
    for (db::Condition c : condicoes) {
        c.column = QStringLiteral("Cad_Produtos.") + c.column;
        partes << db::keyset::condition(b, c, db::FieldType::Text, valores);
    }
    // Keeps "WHERE %2" valid SQL when there are no conditions.
    return partes.isEmpty() ? QStringLiteral("1 = 1") : partes.join(QStringLiteral(" AND "));
}

QStringList GruposDoSuperGrupo(db::Database& banco, const QString& superGrupo)
{
    auto q = db::sql::exec(banco, QStringLiteral("SELECT Grupo FROM Cad_Grupos WHERE SuperGrupo = ? ORDER BY Grupo"),
                           {superGrupo});
    QStringList g;
    while (q->next()) g << q->value(0).toString();
    db::sql::checkFetch(*q);
    return g;
}

// With profile 76 the percentages are taken off the price, not added to the cost: cost 60,
// apportioned 10 and margin 30 give 60 x 100 / 60 = 100.00, where the simple margin gives 78.00.
// `custoRateiado` is a percentage here although its type is Currency.
std::optional<Currency> PrecoIdealTabela(Currency custo, const Exact& margem, Currency custoRateiado, bool perfil76)
{
    if (!perfil76) return PrecoIdeal(custo, margem);
    // cost / (1 - apportioned/100 - margin/100) = cost x 100 / (100 - apportioned - margin)
    const Exact divisor = Exact(100) - Exact(custoRateiado) - margem;
    // Apportioned 10 with margin 90 leaves 0, which cannot divide, and a larger margin would give
    // a negative price; both return empty.
    if (divisor <= Exact()) return std::nullopt;
    return (Exact(custo) * 100 / divisor).toCurrency(arredondamento::PrecoIdeal);
}

Currency PrecoNoLimite(const Exact& v, Arredondamento regra)
{
    // What a price's column keeps and gives back exactly, not what the
    // money type could hold (formato::LimiteDinheiro).
    static const Exact maior = Exact::ratio(formato::LimiteDinheiro - 1, Currency::Scale);
    // The bound is tested after rounding, because rounding can carry a value just inside the limit
    // past it.
    const Exact r = v.rounded(regra);
    if (r > maior || r < -maior) throw std::overflow_error("preço além do limite dos valores");
    return r.toCurrency(4, regra.regra);
}

// If `incremento` rounds to the cent, 10.1234 plus 10% gets an increment of 1.01234, rounded to
// 1.01, and becomes 11.1334. Rounding the sum instead would give 11.14 and lose the base's last
// places.
Currency SomarPercentual(Currency base, const Exact& percentual, Arredondamento incremento)
{
    // The base keeps its four places; only the increment is rounded.
    return PrecoNoLimite(Exact(base) + (Exact(base) * percentual / 100).rounded(incremento), AoPar(4));
}

// The sum is rounded as a whole, unlike in SomarPercentual: 3.3333 plus 10% is 3.66663, kept as
// 3.6666.
Currency CustoComPercentual(Currency custo, const Exact& percentual)
{
    return PrecoNoLimite(Exact(custo) + Exact(custo) * percentual / 100, arredondamento::CustoComPercentual);
}

std::optional<Exact> LerValorDigitado(const QString& texto)
{
    // A rate, a percentage or an amount: any places, a sign allowed.
    const formato::NumeroDigitado n = formato::LerNumeroDigitado(texto, formato::Real(-1, formato::Sinal::Com));
    // Any reading other than a number gives nullopt, so a typed 0 stays distinct from text that
    // could not be read.
    if (n.leitura != formato::NumeroDigitado::Leitura::Numero) return std::nullopt;
    return n.valor;
}

ProdutosTabelaPrecos::ProdutosTabelaPrecos(db::Database& banco) : core::TabelaConferida(banco, QStringLiteral("Cad_Produtos"))
{
    ColunasConferidas = core::ColunasPrecoProduto;
}

void GravarMudancaPreco(db::Database& banco, const QString& produto, const QString& tipo, Currency anterior,
                        Currency novo)
{
    const QDateTime agora = QDateTime::currentDateTime();
    // Drops the milliseconds, so Data holds whole seconds and two changes of one product within
    // the same second carry the same time.
    const QDateTime semMs(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    db::sql::exec(banco,
                  QStringLiteral("INSERT INTO MudancaPrecos (Produto, Data, Tipo, Responsavel, Anterior, Novo) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {produto, db::sql::toDb(banco.backend(), db::FieldType::DateTime, semMs), tipo,
                   UsuarioLogado(), paraBancoTabela(banco, anterior), paraBancoTabela(banco, novo)});
}

// Replaces the previous hook; passing an empty function removes it.
void DefinirAntesDeAtualizarProduto(AntesDeAtualizarProduto f) { ganchoAtualizacaoTabela() = std::move(f); }

// Must wrap the transaction from outside: the overflow first passes through db::inTransaction,
// which undoes the work, and is translated afterwards. Other exceptions, db::Error among them,
// pass unchanged.
int SemEstouroDePreco(const std::function<int()>& alteracao)
{
    try {
        return alteracao();
    } catch (const std::overflow_error&) {
        throw db::Error(MensagemPrecoForaDoLimite);
    } catch (const ValorForaDoLimite&) {
        throw db::Error(MensagemPrecoForaDoLimite);
    }
}

namespace {

int alterarPrecoPercentual(db::Database& banco, const SelecaoTabela& s, const Exact& percentual)
{
    int n = 0;
    db::inTransaction(banco, [&] {
        // Set again inside the body, so the count would stay right if the body were run more than
        // once.
        n = 0;
        const auto linhas = lerListadosTabela(
            banco, s, {{QStringLiteral("Grosso"), db::FieldType::Money}, {QStringLiteral("Preco_Tabela"), db::FieldType::Money}});
        std::vector<NovosValoresTabela> novos;
        for (const auto& l : linhas) {
            avisarAtualizacaoTabela(l.produto);
            // An empty price stays empty, as the database's arithmetic on null leaves it.
            const auto somar = [&](const QVariant& v) {
                return nuloTabela(v) ? QVariant()
                                     : paraBancoTabela(banco, SomarPercentual(moedaTabela(v), percentual, arredondamento::AumentoDePreco));
            };
            const QVariant grosso = somar(l.v1);
            const QVariant preco = somar(l.v2);
            novos.push_back({l.produto, grosso, preco});
        }
        // Written after every new price has been worked out, so an overflow in the last product
        // stops the change before the first update.
        GravarValoresEmLotes(banco, {QStringLiteral("Grosso"), QStringLiteral("Preco_Tabela")}, novos);
        // Counts the products listed, including those whose two prices are empty and stay so.
        n = int(novos.size());
        // Inside the transaction, so the audit row stands or falls with the prices it reports.
        core::RegistrarLogSeguranca(banco, kOrigemTabela, QString(), QStringLiteral("Editando"),
                                    QStringLiteral("Alteração de preço"));
    });
    return n;
}

int alterarCustoPercentual(db::Database& banco, const SelecaoTabela& s, const Exact& percentual)
{
    int n = 0;
    db::inTransaction(banco, [&] {
        n = 0;
        const auto linhas = lerListadosTabela(banco, s, {{QStringLiteral("Custo"), db::FieldType::Money}});
        std::vector<NovosValoresTabela> novos;
        for (const auto& l : linhas) {
            avisarAtualizacaoTabela(l.produto);
            // A product without a cost is left out of both the update and the count, though the
            // hook has already run for it.
            if (nuloTabela(l.v1)) continue;
            novos.push_back({l.produto, paraBancoTabela(banco, CustoComPercentual(moedaTabela(l.v1), percentual)), {}});
        }
        GravarValoresEmLotes(banco, {QStringLiteral("Custo")}, novos);
        n = int(novos.size());
        core::RegistrarLogSeguranca(banco, kOrigemTabela, QString(), QStringLiteral("Alterar custo"),
                                    QStringLiteral("Cabeçalho"));
    });
    return n;
}

}

int AlterarPrecoPercentual(db::Database& banco, const SelecaoTabela& s, const Exact& percentual)
{
    return SemEstouroDePreco([&] { return alterarPrecoPercentual(banco, s, percentual); });
}

int AlterarCustoPercentual(db::Database& banco, const SelecaoTabela& s, const Exact& percentual)
{
    return SemEstouroDePreco([&] { return alterarCustoPercentual(banco, s, percentual); });
}

// Adds the same amount to Grosso and Preco_Tabela; a negative `valor` lowers them, so 10.00 with
// -2.50 becomes 7.50. An empty price stays empty instead of turning into `valor`.
int AlterarPrecoValor(db::Database& banco, const SelecaoTabela& s, Currency valor)
{
    return SemEstouroDePreco([&] {
        int n = 0;
        db::inTransaction(banco, [&] {
            n = 0;
            const auto linhas = lerListadosTabela(
                banco, s, {{QStringLiteral("Grosso"), db::FieldType::Money}, {QStringLiteral("Preco_Tabela"), db::FieldType::Money}});
            std::vector<NovosValoresTabela> novos;
            for (const auto& l : linhas) {
                avisarAtualizacaoTabela(l.produto);
                const auto somar = [&](const QVariant& v) {
                    return nuloTabela(v) ? QVariant()
                                         : paraBancoTabela(banco, PrecoNoLimite(Exact(moedaTabela(v)) + Exact(valor), arredondamento::ValorSomado));
                };
                const QVariant grosso = somar(l.v1);
                const QVariant preco = somar(l.v2);
                novos.push_back({l.produto, grosso, preco});
            }
            GravarValoresEmLotes(banco, {QStringLiteral("Grosso"), QStringLiteral("Preco_Tabela")}, novos);
            n = int(novos.size());
            core::RegistrarLogSeguranca(banco, kOrigemTabela, QString(), QStringLiteral("Alterar preço"),
                                        QStringLiteral("Cabeçalho"));
        });
        return n;
    });
}

namespace {

// Walks the listed rows setting the list price as the grid would, with a
// history row for each price that changes.
int atualizarPrecosTabela(db::Database& banco, const SelecaoTabela& s, const std::function<Currency(const LinhaPrecoTabela&)>& novoPreco,
                          bool auditar)
{
    int n = 0;
    db::inTransaction(banco, [&] {
        n = 0;
        const auto linhas = lerListadosTabela(banco, s,
                                              {{QStringLiteral("Preco_Tabela"), db::FieldType::Money},
                                               {QStringLiteral("MoedaEstrangeira"), db::FieldType::Float},
                                               {QStringLiteral("Custo"), db::FieldType::Money},
                                               {QStringLiteral("Margem"), db::FieldType::Float}});
        const QString upd = QStringLiteral("UPDATE Cad_Produtos SET Preco_Tabela = ?, Sincronizacao = ? WHERE Produto = ?");
        // Taken once before the loop, so the products of one change share the same Sincronizacao.
        const QVariant agora = db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime::currentDateTime());
        for (const auto& l : linhas) {
            avisarAtualizacaoTabela(l.produto);
            const Currency antes = moedaTabela(l.v1);
            const Currency novo = novoPreco(l);
            // Runs for unchanged prices too, which still renews Sincronizacao and counts the
            // product in the result.
            db::sql::exec(banco, upd, {paraBancoTabela(banco, novo), agora, l.produto});
            // An empty price reads as 0 in `antes`, so the null test is needed to record a change
            // from empty to 0, which the comparison alone would miss.
            if (nuloTabela(l.v1) || antes != novo) GravarMudancaPreco(banco, l.produto, TipoMudancaPreco, antes, novo);
            ++n;
        }
        if (auditar)
            core::RegistrarLogSeguranca(banco, kOrigemTabela, QString(), QStringLiteral("Alterar preço"),
                                        QStringLiteral("Cabeçalho"));
    });
    return n;
}

}

// The product is exact until the single rounding: 2.5 at a rate of 5.05 is 12.625, and the half
// cent goes to the even cent, 12.62.
Currency PrecoMoedaEstrangeira(double moedaEstrangeira, const Exact& taxa)
{
    return PrecoNoLimite(Exact::fromDouble(moedaEstrangeira) * taxa, arredondamento::PrecoMoedaEstrangeira);
}

int AlterarPrecoMoedaEstrangeira(db::Database& banco, const SelecaoTabela& s, const Exact& taxa)
{
    const auto preco = [&taxa](const LinhaPrecoTabela& l) {
        // An empty foreign price counts as 0, so the list price becomes 0 instead of staying as it
        // was.
        return nuloTabela(l.v2) ? Currency() : PrecoMoedaEstrangeira(l.v2.toDouble(), taxa);
    };
    return SemEstouroDePreco([&] { return atualizarPrecosTabela(banco, s, preco, true); });
}

int AtualizarPrecoPeloIdeal(db::Database& banco, const SelecaoTabela& s)
{
    const auto preco = [](const LinhaPrecoTabela& l) {
        // Uses the simple margin whatever the profile: cost 80 with margin 25 gives 100.00. An
        // empty margin reads as 0 and makes the price equal to the cost.
        return PrecoIdeal(moedaTabela(l.v3), Exact::fromDouble(l.v4.toDouble()));
    };
    return SemEstouroDePreco([&] { return atualizarPrecosTabela(banco, s, preco, false); });
}

QStringList MarcarOutrosFornecedores(db::Database& banco, const QString& fornecedor)
{
    QStringList marcados;
    db::inTransaction(banco, [&] {
        marcados.clear();
        // The codes are read before the update, with the same conditions and in the same
        // transaction; afterwards the new marks could not be told from older ones. The IS NULL
        // tests are needed because in SQL a null compared with <> is not true, which would pass
        // over products with no supplier or no mark.
        auto q = db::sql::exec(banco,
                               QStringLiteral("SELECT Produto FROM Cad_Produtos WHERE (Codigo <> ? OR Codigo IS NULL) "
                                              "AND (ExcluirTabela <> 'T' OR ExcluirTabela IS NULL)"),
                               {fornecedor});
        while (q->next()) marcados << q->value(0).toString();
        db::sql::checkFetch(*q);
        db::sql::exec(banco,
                      QStringLiteral("UPDATE Cad_Produtos SET ExcluirTabela = 'T' WHERE (Codigo <> ? OR Codigo IS NULL) "
                                     "AND (ExcluirTabela <> 'T' OR ExcluirTabela IS NULL)"),
                      {fornecedor});
    });
    return marcados;
}

void DesmarcarProdutos(db::Database& banco, const QStringList& produtos)
{
    if (produtos.isEmpty()) return;
    db::inTransaction(banco, [&] {
        constexpr qsizetype kLote = 200;
        // Batches keep the number of bound values bounded: 450 codes go as 200, 200 and 50, since
        // mid() stops at the end of the list. One transaction spans them, so the marks are removed
        // together or not at all.
        for (qsizetype inicio = 0; inicio < produtos.size(); inicio += kLote) {
            QVariantList valores;
            QStringList marcas;
            for (const QString& p : produtos.mid(inicio, kLote)) {
                valores << p;
                marcas << QStringLiteral("?");
            }
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Cad_Produtos SET ExcluirTabela = 'F' WHERE Produto IN (%1) AND ExcluirTabela = 'T'")
                              .arg(marcas.join(QStringLiteral(", "))),
                          valores);
        }
    });
}

}
