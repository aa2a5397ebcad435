// Two workstations on one database: every action of the cash book, the
// payable forecasts and the reconciliation acts on the rows as its window
// read them. The second workstation, acting on what it read before the
// first one committed, is refused whole with the message, and the database
// holds exactly what the first one wrote.
#include "BancoFinanceiro.h"

#include "finance/BaixaPrevisoes.h"
#include "finance/ConciliacaoBancaria.h"
#include "finance/OperacoesPrevisoes.h"
#include "finance/RegrasCaixa.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QSqlRecord>
#include <functional>
#include <memory>

using bancoteste::Todos;
using namespace finance;

// Two connections to one database play the two workstations. The inherited d is the late one,
// whose action must be refused, and outra is the one that commits in between. The helpers write
// forecasts, book rows and statement lines through d, and the tests then take a picture of the
// tables after the first commit, run the late action, and expect db::Stale and an unchanged
// picture.
template <class B>
class DuasEstacoesFinanceiro : public BancoCaixa<B> {
protected:
    // A skip or a fatal failure in the base SetUp returns from that function alone, so this one
    // would carry on. The check keeps it from opening a second connection to a database that was
    // not prepared.
    void SetUp() override
    {
        BancoCaixa<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        outra = bancoteste::OutraEstacao(this->d);
    }
    // The second connection goes first, its cached statements before it, and then the base class
    // cleans up. The pointer is null when SetUp stopped early, and TearDown still runs then.
    void TearDown() override
    {
        if (outra) {
            db::sql::dropCache(outra->connectionName());
            outra->close();
        }
        BancoCaixa<B>::TearDown();
    }

    // Writes an open forecast directly, without the program's own rules. The forecasts share the
    // same Chave, so the tests tell them apart by Chave2.
    qint64 previsao(const char* valor, const QString& documento)
    {
        this->inserir(QStringLiteral("Orcamento"),
                      {{"Chave", "00001"}, {"Emissao", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                       {"Vencimento", QDateTime(QDate(2026, 3, 20), QTime(0, 0))}, {"Documento", documento},
                       {"Historico", "Aluguel"}, {"Valor", QString::fromLatin1(valor)}, {"Despesa", "3.1"},
                       {"Grupo", "0001"}, {"ER", "F"}, {"Origem", "0"}, {"Custo", "Não"}});
        // The highest key is that of the row just written, which holds because nothing else
        // inserts forecasts at that moment.
        return this->contar(QStringLiteral("SELECT MAX(Chave2) FROM Orcamento"));
    }
    qint64 noBanco(const char* valor, const QString& documento)
    {
        core::LancamentoCaixa l;
        l.data = QDate::currentDate();
        l.documento = documento;
        l.historico = QStringLiteral("Cheque ") + documento;
        l.valor = *Currency::parse(QString::fromLatin1(valor));
        l.operacao = QStringLiteral("02");
        // The account is filled in from the start, so that the case that withdraws it has
        // something to withdraw.
        l.despesaEscolhida = QStringLiteral("3.1");
        return core::LancarCaixa(this->d, l);
    }
    // valores holds the amounts a window had read, by forecast key. The late workstation passes
    // them to be compared with the database; the first one leaves the map empty, as it claims no
    // earlier reading.
    ParametrosBaixaPrevisoes parametros(const QHash<qint64, Currency>& valores = {})
    {
        ParametrosBaixaPrevisoes p;
        p.operacao = QStringLiteral("02");
        p.documento = QStringLiteral("000011");
        p.data = QDate::currentDate();
        p.valores = valores;
        return p;
    }
    // The cash book positioned on a row, as a window shows it.
    std::unique_ptr<TabelaCaixa> caixaEm(db::Database& banco, qint64 chave)
    {
        // The table keeps the row as it was when opened here. An action made through it later
        // therefore carries the old reading, which is what the book cases rely on.
        auto t = std::make_unique<TabelaCaixa>(banco);
        t->SetIndexFieldNames(QStringLiteral("Data;Chave"));
        t->Open();
        // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(t->Locate(QStringLiteral("Chave"), chave));
        return t;
    }
    // Imports a statement of one line and reads it back as a window would hold it. The caller
    // keeps this copy, so it stays as read even if the line is later taken by the other
    // workstation.
    conciliacao::LinhaConciliacao linhaImportada(const char* valor, const QString& importador)
    {
        extrato::LinhaExtrato l;
        l.valor = *Currency::parse(QString::fromLatin1(valor));
        // The flag follows the sign, so the two cannot disagree: -110 gives a debit, 250 does not.
        l.debito = l.valor < Currency();
        l.documento = QStringLiteral("000777");
        l.data = QDate::currentDate();
        conciliacao::Importar(this->d, QStringLiteral("02"), {l}, importador);
        return *conciliacao::LerLinha(this->d, this->contar(QStringLiteral("SELECT MAX(Chave) FROM ConciliacaoBancaria")));
    }
    // The amount is a parameter because it may differ from the line's: a complement of -10 for a
    // line of -110, or the whole 250 when the line is inserted.
    conciliacao::LancamentoConciliacao lancamentoDe(const conciliacao::LinhaConciliacao& l, Currency valor)
    {
        conciliacao::LancamentoConciliacao c;
        c.data = l.data;
        c.documento = l.documento;
        c.historico = QStringLiteral("Extrato");
        c.valor = valor;
        c.operacao = QStringLiteral("02");
        // The posted row is born reconciled, with the statement line's date.
        c.conciliacao = l.data;
        return c;
    }

    // What the tables hold: counts and sums of the cash book, the forecasts,
    // the statement lines, the pending items and the audit rows.
    QStringList retrato()
    {
        // Runs a query of one row and joins its columns into text, so that pictures compare as
        // plain strings. SUM over no rows is NULL and becomes "-", which keeps an empty set apart
        // from a sum of zero.
        const auto soma = [this](const char* sql) {
            db::sql::Statement q = db::sql::exec(this->d, QString::fromLatin1(sql));
            QStringList r;
            if (q->next())
                for (int i = 0; i < q->record().count(); ++i) {
                    const QVariant v = q->value(i);
                    r << (v.isNull() ? QStringLiteral("-")
                                     : Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, v).toLongLong())
                                           .toPlainString(2));
                }
            return r.join(u';');
        };
        // The sums are repeated by state (cancelled, reconciled, paid), since an action can change
        // a row's state and leave the table's total as it was.
        return {soma("SELECT COUNT(*), SUM(Valor) FROM Caixa"),
                soma("SELECT COUNT(*), SUM(Valor) FROM Caixa WHERE Cancelado = 'T'"),
                soma("SELECT COUNT(*), SUM(Valor) FROM Caixa WHERE Conciliacao IS NOT NULL"),
                soma("SELECT COUNT(*) FROM Caixa WHERE Despesa IS NULL"),
                soma("SELECT COUNT(*), SUM(Valor) FROM Orcamento"),
                soma("SELECT COUNT(*), SUM(Valor) FROM Orcamento WHERE Pagamento IS NOT NULL"),
                soma("SELECT COUNT(*) FROM Orcamento WHERE Origem IN ('P', 'un', 'PN', 'U')"),
                soma("SELECT COUNT(*), SUM(Valor) FROM ConciliacaoBancaria"),
                soma("SELECT COUNT(*) FROM PendenciasCaixa WHERE Baixa IS NULL"),
                soma("SELECT COUNT(*) FROM LogSeguranca")};
    }
    // Empties the tables that the cases write and the picture reads. The cases share one database,
    // so rows left by one would enter the sums of the next.
    void limpar()
    {
        for (const char* t : {"Caixa", "Orcamento", "ConciliacaoBancaria", "PendenciasCaixa", "LogSeguranca"})
            this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // Null when the base SetUp skipped or failed, so it is tested before use.
    std::unique_ptr<db::Database> outra;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(DuasEstacoesFinanceiro, Todos);

TYPED_TEST(DuasEstacoesFinanceiro, TheSecondWorkstationActingOnWhatItReadIsRefusedWhole)
{
    // Stops here if there is no second connection, because it is dereferenced just below.
    ASSERT_TRUE(this->outra);
    db::Database& d = this->d;
    db::Database& o = *this->outra;
    const QDate hoje = QDate::currentDate();
    // Rows of the case, set by `preparar`, used by both workstations.
    qint64 a = 0, b = 0;
    conciliacao::LinhaConciliacao linha;
    // The late workstation's open cash book. It lives here because it has to survive from
    // preparar, where it is read, to the action that comes after the other's commit.
    std::unique_ptr<TabelaCaixa> caixaAqui;
    const auto umaParcela = [&](const char* valor) {
        previsoes::Parcela p;
        p.vencimento = hoje.addDays(30);
        p.documento = QStringLiteral("NF 1");
        p.valor = *Currency::parse(QString::fromLatin1(valor));
        return p;
    };

    // Preparing and acting are split in two. preparar does the reading and returns the action
    // unexecuted, which leaves a gap for the first workstation to commit in.
    struct Caso {
        const char* nome;
        // Writes the rows, reads them as the second workstation's window
        // does, and returns that workstation's action on what it read.
        std::function<std::function<void()>()> preparar;
        // The first workstation's action, committed meanwhile.
        std::function<void()> primeira;
    };
    const QList<Caso> casos = {
        {"baixa de previsões já pagas na outra",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             b = this->previsao("50", QStringLiteral("NF 2"));
             const QHash<qint64, Currency> lidos{{a, Currency::fromInt(100)}, {b, Currency::fromInt(50)}};
             // lidos is copied into the action, since the local one is gone by the time it runs.
             // Here b has been paid meanwhile, and a, still open, must stay unpaid too.
             return std::function<void()>([&, lidos] { BaixarPrevisoes(d, {a, b}, this->parametros(lidos)); });
         },
         [&] { BaixarPrevisoes(o, {b}, this->parametros()); }},
        {"baixa de uma previsão cujo valor mudou",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             b = this->previsao("50", QStringLiteral("NF 2"));
             // The amounts read are 100 and 50. The adjustment of 10 means b no longer holds 50,
             // and the refusal has to cover a as well, although a did not change.
             const QHash<qint64, Currency> lidos{{a, Currency::fromInt(100)}, {b, Currency::fromInt(50)}};
             return std::function<void()>([&, lidos] { BaixarPrevisoes(d, {a, b}, this->parametros(lidos)); });
         },
         [&] { previsoes::AjustarValor(o, b, Currency::fromInt(10), false, QStringLiteral("multa")); }},
        {"estorno de previsão já estornada",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             // Paid beforehand so that there is a payment to reverse. Both workstations then try
             // to reverse the same one.
             BaixarPrevisoes(d, {a}, this->parametros());
             return std::function<void()>([&] { EstornarPrevisoes(d, {a}); });
         },
         [&] { EstornarPrevisoes(o, {a}); }},
        {"parcelamento de previsão paga na outra",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             return std::function<void()>([&] {
                 // The parts add up to the 100 that was read, 50 + 50, so the refusal comes from
                 // the payment made meanwhile and not from a wrong split.
                 previsoes::GravarParcelamento(d, a, {umaParcela("50"), umaParcela("50")}, Currency::fromInt(100));
             });
         },
         [&] { BaixarPrevisoes(o, {a}, this->parametros()); }},
        {"unificação com um valor alterado",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             b = this->previsao("50", QStringLiteral("NF 2"));
             const QHash<qint64, Currency> lidos{{a, Currency::fromInt(100)}, {b, Currency::fromInt(50)}};
             // The amounts of both forecasts go along. The one that changes is a, which is also
             // the forecast the other is joined to.
             return std::function<void()>([&, lidos] { previsoes::Unificar(d, {a, b}, a, hoje.addDays(40), lidos); });
         },
         [&] { previsoes::AjustarValor(o, a, Currency::fromInt(5), true, QStringLiteral("desconto")); }},
        {"desfazer parcelamento já desfeito",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             // Split as 60 + 40 = 100 before either workstation acts, so the first undo succeeds
             // and the late one finds nothing left to undo.
             previsoes::GravarParcelamento(d, a, {umaParcela("60"), umaParcela("40")});
             return std::function<void()>([&] { previsoes::DesfazerParcelamento(d, a); });
         },
         [&] { previsoes::DesfazerParcelamento(o, a); }},
        {"desfazer unificação já desfeita",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             b = this->previsao("50", QStringLiteral("NF 2"));
             // The two forecasts are joined first, so that there is a union for the first
             // workstation to undo.
             previsoes::Unificar(d, {a, b}, a, hoje.addDays(40));
             return std::function<void()>([&] { previsoes::DesfazerUnificacao(d, a); });
         },
         [&] { previsoes::DesfazerUnificacao(o, a); }},
        {"desconto sobre um valor já alterado",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             return std::function<void()>([&] {
                 // The last argument is the amount the window showed. The first workstation's
                 // adjustment has replaced that 100, so a discount worked out on it must not be
                 // applied.
                 previsoes::AjustarValor(d, a, Currency::fromInt(10), true, QStringLiteral("pontualidade"), Currency::fromInt(100));
             });
         },
         [&] { previsoes::AjustarValor(o, a, Currency::fromInt(3), false, QStringLiteral("multa")); }},
        {"repetição de uma previsão paga na outra",
         [&] {
             a = this->previsao("100", QStringLiteral("NF 1"));
             // The forecast was open at 100 when read and is paid when the action runs, so no
             // copies of it may be written.
             return std::function<void()>([&] { previsoes::Repetir(d, a, 2, Currency::fromInt(100)); });
         },
         [&] { BaixarPrevisoes(o, {a}, this->parametros()); }},
        {"cancelamento de lançamento já cancelado",
         [&] {
             a = this->noBanco("-30", QStringLiteral("X1"));
             // Opened before the other workstation cancels, so this table still shows the row as
             // active when its own cancellation runs.
             caixaAqui = this->caixaEm(d, a);
             return std::function<void()>([&] { CancelarLancamento(*caixaAqui); });
         },
         [&] { CancelarLancamento(*this->caixaEm(o, a)); }},
        {"retirada de conta já retirada",
         [&] {
             a = this->noBanco("-30", QStringLiteral("X1"));
             caixaAqui = this->caixaEm(d, a);
             return std::function<void()>([&] { RetirarDespesa(*caixaAqui); });
         },
         [&] { RetirarDespesa(*this->caixaEm(o, a)); }},
        {"marca de conciliação sobre lançamento já conciliado",
         [&] {
             a = this->noBanco("-30", QStringLiteral("X1"));
             b = this->noBanco("-20", QStringLiteral("X2"));
             caixaAqui = this->caixaEm(d, a);
             // What the window showed: the key of a and its mark, still empty. b is not covered by
             // it, yet must not be marked when a is refused: the reconciled sum has to stay at -30
             // and not become -50.
             const ConciliacaoMostrada lida{a, caixaAqui->FieldByName(QStringLiteral("Conciliacao")).Value()};
             return std::function<void()>([&, lida] { ConciliarLancamentos(*caixaAqui, {a, b}, hoje, lida); });
         },
         [&] { ConciliarLancamentos(*this->caixaEm(o, a), {a}, hoje); }},
        {"conciliação desfeita na outra",
         [&] {
             a = this->noBanco("-30", QStringLiteral("X1"));
             ConciliarLancamentos(*this->caixaEm(d, a), {a}, hoje);
             // Opened after the mark was written, so that the reading below holds the date and not
             // an empty value. The undo is then asked for that mark, which the other workstation
             // removes first.
             caixaAqui = this->caixaEm(d, a);
             const QVariant lida = caixaAqui->FieldByName(QStringLiteral("Conciliacao")).Value();
             return std::function<void()>([&, lida] { DesfazerConciliacao(d, a, lida); });
         },
         [&] { DesfazerConciliacao(o, a); }},
        {"conciliar linha do extrato com lançamentos conciliados na outra",
         [&] {
             a = this->noBanco("-60", QStringLiteral("A"));
             b = this->noBanco("-40", QStringLiteral("B"));
             linha = this->linhaImportada("-110", QStringLiteral("ana@pc1"));
             // The two rows give -60 - 40 = -100 against a line of -110, which leaves a complement
             // of -10. That row must not reach the book when the match is refused.
             const conciliacao::CaixaMostrado lidos{{a, Currency::fromInt(-60)}, {b, Currency::fromInt(-40)}};
             return std::function<void()>([&, lidos] {
                 // The check and the match both receive the rows as they were read. Whichever of
                 // them refuses, the outcome expected is the same.
                 conciliacao::ConferirConciliacao(d, linha, lidos);
                 TabelaCaixa caixa(d);
                 conciliacao::Conciliar(d, caixa, linha, lidos, this->lancamentoDe(linha, Currency::fromInt(-10)));
             });
         },
         [&] { ConciliarLancamentos(*this->caixaEm(o, a), {a, b}, hoje); }},
        {"inserir linha do extrato já inserida",
         [&] {
             linha = this->linhaImportada("250", QStringLiteral("ana@pc1"));
             return std::function<void()>([&] {
                 // The cash book is new to the action here. What is out of date is the statement
                 // line, held in linha since before the other workstation inserted it.
                 TabelaCaixa caixa(d);
                 conciliacao::InserirLinha(d, caixa, linha, this->lancamentoDe(linha, linha.valor));
             });
         },
         [&] {
             TabelaCaixa caixa(o);
             conciliacao::InserirLinha(o, caixa, linha, this->lancamentoDe(linha, linha.valor));
         }},
        {"pendência já lançada na outra",
         [&] {
             this->inserir(QStringLiteral("PendenciasCaixa"),
                           {{"Data", QDateTime(hoje, QTime(0, 0))}, {"Documento", "P1"}, {"Historico", "Tarifa"},
                            {"Valor", -50.0}, {"Operacao", "02"}, {"Despesa", "3.1"}, {"Tipo", "Débito"}});
             // The key is taken while the item is still pending; both workstations then post this
             // same key.
             a = this->contar(QStringLiteral("SELECT MAX(Chave) FROM PendenciasCaixa"));
             return std::function<void()>([&] {
                 TabelaCaixa caixa(d);
                 conciliacao::LancarPendencia(d, caixa, a, hoje);
             });
         },
         [&] {
             TabelaCaixa caixa(o);
             conciliacao::LancarPendencia(o, caixa, a, hoje);
         }},
    };
    // The order is fixed: clear, prepare and read, first commit, picture, late action. A picture
    // taken before the first commit would blame its changes on the late action.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        this->limpar();
        const std::function<void()> segunda = c.preparar();
        c.primeira();
        const QStringList depoisDaPrimeira = this->retrato();
        // Caught by hand instead of with EXPECT_THROW because the message is compared too.
        // ADD_FAILURE does not end the test, so the remaining cases still run.
        try {
            segunda();
            ADD_FAILURE() << "a segunda estação agiu sobre o que leu antes: " << c.nome;
        } catch (const db::Stale& e) {
            EXPECT_EQ(e.mensagem(), db::staleMessage());
        }
        EXPECT_EQ(this->retrato(), depoisDaPrimeira);
        // Closes the late workstation's table before the next case deletes the rows it is
        // positioned on.
        caixaAqui.reset();
    }
}

// The forecasts window's list: a row edited or deleted there after the other
// workstation changed the forecast is refused, the forecast keeps the other's
// values and no audit row is written.
TYPED_TEST(DuasEstacoesFinanceiro, TheForecastListPostsAndDeletesOnlyTheForecastItShowed)
{
    ASSERT_TRUE(this->outra);
    const qint64 chave2 = this->previsao("100", QStringLiteral("NF 1"));
    // The list is told which kind of database it queries: Standard for SQLite, Interbase for the
    // other back-ends.
    finance::ListaPrevisoes lista(this->d, this->d.backend() == db::Backend::SQLite ? bd::TipoBanco::Standard
                                                                                    : bd::TipoBanco::Interbase);
    // The query is put in place before the table is opened.
    lista.AplicarConsulta();
    lista.Open();
    // Reads the rows in full and not as sums, because the edit under test changes a text. The
    // order by key keeps two pictures comparable, and the number of audit rows closes the list.
    const auto foto = [&] {
        QStringList r;
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT Chave2, Historico, Valor FROM Orcamento ORDER BY Chave2"));
        while (q->next()) r << q->value(0).toString() + u'|' + q->value(1).toString() + u'|' + q->value(2).toString();
        r << QString::number(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")));
        return r;
    };
    // Posting comes first and deleting second. The refused post leaves the forecast in place, so
    // the second pass still has a row to delete.
    for (const bool excluir : {false, true}) {
        SCOPED_TRACE(excluir ? "excluir" : "gravar");
        // Brings the list up to date with the earlier pass, so that the staleness comes from this
        // pass alone: the first reads 100 and meets 110, the second reads 110 and meets 120.
        lista.Refresh();
        ASSERT_TRUE(lista.Locate(QStringLiteral("Chave2"), chave2));
        // Deleting starts straight from the row shown; editing is what needs the table put in edit
        // state first.
        if (!excluir) {
            lista.Edit();
            lista.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Aluguel de março"));
        }
        // The other workstation changes the amount while this one edits the text. No column is
        // touched by both, and the post must be refused all the same.
        db::sql::exec(*this->outra, QStringLiteral("UPDATE Orcamento SET Valor = Valor + 10 WHERE Chave2 = ?"), {chave2});
        const QStringList antes = foto();
        EXPECT_THROW(excluir ? lista.Delete() : lista.Post(), db::Stale);
        EXPECT_EQ(foto(), antes);
        // The refusal also ends the edit, so the table can be refreshed and positioned again in
        // the next pass.
        EXPECT_EQ(lista.state(), db::State::Browse);
    }
}
