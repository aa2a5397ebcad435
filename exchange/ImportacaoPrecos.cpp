#include "exchange/ImportacaoPrecos.h"

#include "core/Rotinas.h"
#include "core/UDataModule1.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace exportacao {

namespace {

// Column numbers of the layouts (A = 1).
constexpr int ColB = 2, ColC = 3, ColD = 4, ColE = 5, ColF = 6, ColG = 7, ColH = 8, ColI = 9, ColL = 12;

// Amounts the register's money columns hold (NUMERIC(18,4)).
constexpr double LimiteValorPreco = 1e13;

// A description matches the register on its first 50 characters.
constexpr int TamanhoDescricaoComparada = 50;

int larguraProduto(const char* campo, int padrao)
{
    const db::TableDef* t = db::Schema::find(QStringLiteral("Cad_Produtos"));
    const db::ColumnDef* c = t ? t->column(QLatin1String(campo)) : nullptr;
    return c && c->size > 0 ? c->size : padrao;
}

// What a checked cell holds.
struct NumeroLido {
    bool vazio = false;
    std::optional<double> valor;   // nullopt: not a number
};

NumeroLido lerNumeroPreco(const office::Planilha& p, int linha, int coluna, bool semPorcento)
{
    NumeroLido n;
    const QString texto = p.texto(linha, coluna).trimmed();
    if (texto.isEmpty()) {
        n.vazio = true;
        return n;
    }
    if (p.numero(linha, coluna)) {
        bool ok = false;
        const double d = texto.toDouble(&ok);
        if (ok && std::isfinite(d)) n.valor = d;
        return n;
    }
    // Typed as text: thousands points out, the comma is the decimal separator.
    QString t = RetiraPontos(texto);
    if (semPorcento) t.remove(QLatin1Char('%'));
    t = t.trimmed();
    static const QRegularExpression formato(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
    if (!formato.match(t).hasMatch()) return n;
    bool ok = false;
    const double d = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && std::isfinite(d)) n.valor = d;
    return n;
}

class LeitorLinha {
public:
    LeitorLinha(const office::Planilha& p, int linha, QList<CelulaRecusada>& recusadas)
        : m_p(p), m_linha(linha), m_recusadas(recusadas)
    {
    }

    void recusar(int coluna, const QString& motivo)
    {
        m_recusadas.append({m_linha, office::LetrasColuna(coluna), motivo});
        m_ok = false;
    }
    bool ok() const { return m_ok; }

    QString texto(int coluna, int largura, const QString& oque, bool obrigatorio = false)
    {
        const QString t = m_p.texto(m_linha, coluna).trimmed();
        if (obrigatorio && t.isEmpty()) recusar(coluna, QStringLiteral("%1 em branco.").arg(oque));
        else if (t.size() > largura)
            recusar(coluna, QStringLiteral("%1 com %2 caracteres; o cadastro aceita até %3.").arg(oque).arg(t.size()).arg(largura));
        return t;
    }

    // A price or cost: required.
    Currency valor(int coluna, const QString& oque)
    {
        const NumeroLido n = lerNumeroPreco(m_p, m_linha, coluna, false);
        if (n.vazio) {
            recusar(coluna, QStringLiteral("%1 em branco.").arg(oque));
            return {};
        }
        if (!n.valor) {
            recusar(coluna, QStringLiteral("%1 \"%2\" não é um número.").arg(oque, m_p.texto(m_linha, coluna).trimmed()));
            return {};
        }
        if (std::fabs(*n.valor) >= LimiteValorPreco) {
            recusar(coluna, QStringLiteral("%1 \"%2\" é grande demais.").arg(oque, m_p.texto(m_linha, coluna).trimmed()));
            return {};
        }
        return Currency::fromDouble(*n.valor);
    }

    // A number that is only checked (or the minimum): a blank cell counts as 0.
    double numero(int coluna, const QString& oque, bool semPorcento = false, bool aceitaSemIPI = false)
    {
        const QString t = m_p.texto(m_linha, coluna).trimmed();
        if (aceitaSemIPI && t.compare(QStringLiteral("S/IPI"), Qt::CaseInsensitive) == 0) return 0;
        const NumeroLido n = lerNumeroPreco(m_p, m_linha, coluna, semPorcento);
        if (n.vazio) return 0;
        if (!n.valor || std::fabs(*n.valor) >= LimiteValorPreco) {
            recusar(coluna, QStringLiteral("%1 \"%2\" não é um número%3.")
                                .arg(oque, t, aceitaSemIPI ? QStringLiteral(" nem \"S/IPI\"") : QString()));
            return 0;
        }
        return *n.valor;
    }

private:
    const office::Planilha& m_p;
    int m_linha;
    QList<CelulaRecusada>& m_recusadas;
    bool m_ok = true;
};

}

PlanilhaPrecos LerPlanilhaPrecos(const office::Planilha& planilha, ModeloPreco modelo)
{
    PlanilhaPrecos r;
    const int lProduto = larguraProduto("Produto", 30);
    const int lDescricao = larguraProduto("Descricao", 255);
    const int lCF = larguraProduto("CF", 8);
    const int lBarras = larguraProduto("CodigoBarras", 20);
    const int lAplicacao = larguraProduto("Aplicacao", 255);
    const QString codigo = QStringLiteral("Código");
    const QString preco = QStringLiteral("Preço");
    for (int linha = PrimeiraLinhaPrecos; !planilha.texto(linha, ColC).trimmed().isEmpty(); ++linha) {
        LeitorLinha c(planilha, linha, r.recusadas);
        LinhaPreco l;
        l.linha = linha;
        l.Codigo = c.texto(ColB, lProduto, codigo, true);
        l.Descricao = c.texto(ColC, lDescricao, QStringLiteral("Descrição"));
        if (modelo == ModeloPreco::Modelo1) {
            l.Preco = c.valor(ColD, preco);
            c.numero(ColE, QStringLiteral("IPI"), false, true);
            c.numero(ColF, QStringLiteral("Valor"));
            l.CodigoBarras = c.texto(ColG, lBarras, QStringLiteral("Código de barras"));
            l.CF = c.texto(ColH, lCF, QStringLiteral("Classificação fiscal"));
            l.Minimo = c.numero(ColI, QStringLiteral("Mínimo"));
        } else {
            l.Aplicacao = c.texto(ColD, lAplicacao, QStringLiteral("Aplicação"));
            l.Preco = c.valor(ColE, preco);
            c.numero(ColF, QStringLiteral("Percentual"), true);
            c.numero(ColG, QStringLiteral("IPI"), true, true);
            l.CF = c.texto(ColH, lCF, QStringLiteral("Classificação fiscal"));
            l.CodigoBarras = c.texto(ColI, lBarras, QStringLiteral("Código de barras"));
            l.Custo = c.valor(ColL, QStringLiteral("Custo"));
        }
        if (c.ok()) r.linhas.append(l);
    }
    return r;
}

PlanilhaPrecos LerArquivoPrecos(const QString& caminho, ModeloPreco modelo)
{
    QString erro;
    const office::Planilha p = office::LerPlanilha(caminho, &erro);
    if (!erro.isEmpty()) {
        PlanilhaPrecos r;
        r.erro = erro;
        return r;
    }
    return LerPlanilhaPrecos(p, modelo);
}

QString MensagemPlanilhaRecusada(const QList<CelulaRecusada>& recusadas)
{
    QString m = QStringLiteral("A planilha não foi importada: nenhum produto foi alterado.\n\nCélulas recusadas:");
    // A long list shows its beginning; the count says how many there are.
    constexpr int mostradas = 40;
    for (int i = 0; i < recusadas.size() && i < mostradas; ++i)
        m += QStringLiteral("\nLinha %1, coluna %2: %3").arg(recusadas[i].linha).arg(recusadas[i].coluna, recusadas[i].motivo);
    if (recusadas.size() > mostradas)
        m += QStringLiteral("\n... e mais %1 células.").arg(recusadas.size() - mostradas);
    return m;
}

ResultadoImportacaoPrecos ImportarPrecos(db::Table& produtos, const QList<LinhaPreco>& linhas, ModeloPreco modelo,
                                         const std::function<void(int, int)>& progresso)
{
    ResultadoImportacaoPrecos r;
    db::Database& banco = produtos.database();
    if (!produtos.Active()) produtos.Open();
    const int total = int(linhas.size());
    // Both sides cut to the compared length: a product this import stored
    // with a longer description is found again by the next import of the
    // same sheet.
    const QString busca = QStringLiteral("SELECT Produto FROM Cad_Produtos WHERE Referencia = ? AND %1 = ? ORDER BY Produto")
                              .arg(banco.backend() == db::Backend::SQLite
                                       ? QStringLiteral("substr(Descricao, 1, %1)").arg(TamanhoDescricaoComparada)
                                       : QStringLiteral("SUBSTRING(Descricao FROM 1 FOR %1)").arg(TamanhoDescricaoComparada));
    static const QString chaveUsada = QStringLiteral("SELECT Descricao FROM Cad_Produtos WHERE Produto = ?");
    // Modelo 1 counts the rows it wrote, Modelo 2 every row.
    int atual = 1;
    db::Transaction t(banco);
    for (int i = 0; i < total; ++i) {
        const LinhaPreco& l = linhas[i];
        if (progresso) progresso(modelo == ModeloPreco::Modelo2 ? i + 1 : atual, total);
        QString chave;
        {
            db::sql::Statement q = db::sql::exec(banco, busca, {l.Codigo, l.Descricao.left(TamanhoDescricaoComparada)});
            if (q->next()) chave = q->value(0).toString();
            else db::sql::checkFetch(*q);
        }
        const auto campo = [&](const char* nome) -> db::Field& { return produtos.FieldByName(QLatin1String(nome)); };
        const auto recusar = [&](const QString& motivo) {
            if (produtos.state() == db::State::Insert || produtos.state() == db::State::Edit) produtos.Cancel();
            MarcarAlteracaoInterna(false);
            r.recusados.append({l.linha, l.Codigo, motivo});
        };
        try {
            if (chave.isNull()) {
                // The code is the new product's key: a product that already
                // has it (under another description) keeps it.
                QString outra;
                bool existe = false;
                {
                    db::sql::Statement q = db::sql::exec(banco, chaveUsada, {l.Codigo});
                    existe = q->next();
                    if (existe) outra = q->value(0).toString();
                    else db::sql::checkFetch(*q);
                }
                if (existe) {
                    recusar(QStringLiteral("o código já é de outro produto (\"%1\"); a descrição não confere.").arg(outra));
                    continue;
                }
                MarcarAlteracaoInterna(true);
                produtos.Insert();
                campo("Produto").SetAsString(l.Codigo);
                campo("Referencia").SetAsString(l.Codigo);
                campo("Descricao").SetAsString(l.Descricao);
                campo("CF").SetAsString(l.CF);
                campo("Unidade").SetAsString(QStringLiteral("PC"));
                campo("Codigo").SetAsString(QStringLiteral("00000"));
                campo("Grupo").SetAsString(QStringLiteral("0000"));
                campo("ST").SetAsString(QStringLiteral("000"));
                campo("Preco_Tabela").SetAsCurrency(l.Preco);
                campo("AliquotaICMS").SetAsInteger(1);
                campo("CodigoBarras").SetAsString(l.CodigoBarras);
                if (modelo == ModeloPreco::Modelo2) {
                    campo("Custo").SetAsCurrency(l.Custo);
                    campo("Aplicacao").SetAsString(l.Aplicacao);
                }
                if (!produtos.Post()) {
                    recusar(QStringLiteral("o cadastro de produtos recusou a inclusão."));
                    continue;
                }
                ++r.incluidos;
            } else {
                // The row found by the search, by its key: another product
                // may carry the same reference.
                if (!produtos.Locate(QStringLiteral("Produto"), chave)) {
                    recusar(QStringLiteral("o produto %1 não está entre os produtos do cadastro.").arg(chave));
                    continue;
                }
                MarcarAlteracaoInterna(true);
                produtos.Edit();
                campo("Preco_Tabela").SetAsCurrency(l.Preco);
                if (modelo == ModeloPreco::Modelo1) {
                    campo("Minimo").SetAsFloat(l.Minimo);
                } else {
                    campo("Custo").SetAsCurrency(l.Custo);
                    campo("Aplicacao").SetAsString(l.Aplicacao);
                }
                if (!produtos.Post()) {
                    recusar(QStringLiteral("o cadastro de produtos recusou a alteração."));
                    continue;
                }
                ++r.atualizados;
            }
            ++atual;
        } catch (const db::Error& e) {
            // A conflict ends the whole run: its rows are not written.
            if (e.conflict) {
                if (produtos.state() == db::State::Insert || produtos.state() == db::State::Edit) produtos.Cancel();
                MarcarAlteracaoInterna(false);
                throw;
            }
            recusar(e.mensagem());
        } catch (const db::Abort&) {
            recusar(QStringLiteral("o cadastro de produtos recusou o registro."));
        }
    }
    t.commit();
    return r;
}

QString MensagemResultadoPrecos(const ResultadoImportacaoPrecos& r)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString m = MensagemImportacaoPrecos + QStringLiteral("\n\nProdutos atualizados: %1\nProdutos incluídos: %2")
                                               .arg(br.toString(r.atualizados), br.toString(r.incluidos));
    if (!r.recusados.isEmpty()) {
        m += QStringLiteral("\n\nLinhas recusadas pelo cadastro de produtos (%1):").arg(br.toString(r.recusados.size()));
        constexpr int mostradas = 40;
        for (int i = 0; i < r.recusados.size() && i < mostradas; ++i)
            m += QStringLiteral("\nLinha %1 (código %2): %3")
                     .arg(r.recusados[i].linha)
                     .arg(r.recusados[i].codigo, r.recusados[i].motivo);
        if (r.recusados.size() > mostradas)
            m += QStringLiteral("\n... e mais %1 linhas.").arg(r.recusados.size() - mostradas);
    }
    return m;
}

}
