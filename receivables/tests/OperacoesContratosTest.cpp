// Operations on contract titles on both back-ends: the repetition table of
// due dates and numbers, the unification with its rights and a failure in
// its middle, addition and discount with their right, the follow-up notes
// and their flag, and releasing and blocking the scheduling.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/Contratos.h"
#include "receivables/OperacoesContratos.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"

using receivables::TabelaContratos;

namespace {

// The expected list leaves out the first due date itself: n counts the further dates, and periodo
// is the step between them in months.
struct CasoRepeticao {
    QDate primeiro;
    int n, periodo;
    QList<QDate> esperados;
};

}

TEST(RepeticaoContrato, VencimentosNoDiaDoPrimeiroCortadosNoFimDoMes)
{
    // Month ends from February to December 2024, eleven dates: 29 February, 31 March, 30 April and
    // so on.
    QList<QDate> ano2024;
    for (int m = 2; m <= 12; ++m) {
        const QDate d(2024, m, 1);
        ano2024 << QDate(2024, m, d.daysInMonth());
    }
    // Each date is counted from the first one, not from the one before it. From 31 January 2023
    // the second date is 31 March; stepping on from the shortened 28 February would give 28 March.
    // The last case crosses the end of a year with a step of two months.
    const QList<CasoRepeticao> casos = {
        {QDate(2024, 1, 31), 11, 1, ano2024},
        // 2100 is divisible by 4 and still no leap year.
        {QDate(2100, 1, 31), 1, 1, {QDate(2100, 2, 28)}},
        {QDate(2023, 1, 31), 2, 1, {QDate(2023, 2, 28), QDate(2023, 3, 31)}},
        {QDate(2024, 5, 15), 0, 1, {}},
        {QDate(2024, 2, 29), 2, 12, {QDate(2025, 2, 28), QDate(2026, 2, 28)}},
        {QDate(2024, 2, 29), 1, 24, {QDate(2026, 2, 28)}},
        {QDate(2024, 11, 30), 2, 2, {QDate(2025, 1, 30), QDate(2025, 3, 30)}},
    };
    for (const CasoRepeticao& c : casos)
        EXPECT_EQ(receivables::VencimentosRepeticaoContrato(c.primeiro, c.n, c.periodo), c.esperados)
            << c.primeiro.toString(Qt::ISODate).toStdString() << " " << c.n << " " << c.periodo;
    // Position and total are both padded to two digits.
    EXPECT_EQ(receivables::DocumentoSerieContrato(1, 1), QStringLiteral("01/01"));
    EXPECT_EQ(receivables::DocumentoSerieContrato(12, 12), QStringLiteral("12/12"));
}

// Fixture with two clients, one service and a signed-in user. Tests deny a right by naming it in
// semDireito and grant it again by clearing the list.
template <class B>
class OperacoesContratos : public coreteste::BancoAplicacao<B> {
protected:
    OperacoesContratos()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->Entrar(QStringLiteral("ANA"));
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
        // The second client is needed for the title that must not be unified with those of C1.
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}});
        this->inserir("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "MONITORAMENTO"}, {"Servico", "T"}});
    }
    // Writes through TabelaContratos and not with a plain INSERT, so that its Post does the
    // table's own work. The tests count on that: a new title starts with Acompanhamento at F and
    // leaves an audit row, which is why they compare audit counts as differences.
    qint64 titulo(const QString& doc, double valor, const QString& cliente = QStringLiteral("C1"),
                  const QDate& venc = QDate(2024, 1, 31), const QString& obs = {})
    {
        TabelaContratos t(this->d);
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("Documento")).SetAsString(doc);
        t.FieldByName(QStringLiteral("Valor")).SetValue(valor);
        t.FieldByName(QStringLiteral("Cliente")).SetAsString(cliente);
        t.FieldByName(QStringLiteral("Servico")).SetAsString(QStringLiteral("S1"));
        t.FieldByName(QStringLiteral("Portador")).SetAsString(QStringLiteral("01"));
        // The account carries the document's name, so a copied title still shows its source after
        // the document was renumbered: P-ORIG on a copy numbered 02/12.
        t.FieldByName(QStringLiteral("PlanoContas")).SetAsString(QStringLiteral("P-") + doc);
        t.FieldByName(QStringLiteral("Emissao")).SetAsDate(QDate(2024, 1, 2));
        t.FieldByName(QStringLiteral("Vencimento")).SetAsDate(venc);
        t.FieldByName(QStringLiteral("Vendedor01")).SetAsString(QStringLiteral("V1"));
        t.FieldByName(QStringLiteral("Vendedor10")).SetAsString(QStringLiteral("V10"));
        // This number and Agendar below are filled in on purpose: an empty value in a copy then
        // proves that the operation left the field out.
        t.FieldByName(QStringLiteral("NossoNumero")).SetAsString(QStringLiteral("123"));
        t.FieldByName(QStringLiteral("Agendar")).SetAsString(QStringLiteral("F"));
        // Without notes the field is not assigned at all, so the title keeps whatever a new record
        // has there.
        if (!obs.isEmpty()) t.FieldByName(QStringLiteral("Observacoes")).SetAsString(obs);
        EXPECT_TRUE(t.Post());
        return t.FieldByName(QStringLiteral("Chave2")).AsInteger();
    }
    // A column name cannot be bound as a parameter, so it is placed into the statement and only
    // the key is bound. NULL and an empty text both come back as an empty string; where the
    // difference matters the tests use isNull on the value itself.
    QString campo(qint64 chave2, const char* nome)
    {
        return this->valor(QStringLiteral("SELECT %1 FROM Contratos WHERE Chave2 = ?").arg(QLatin1String(nome)), {chave2})
            .toString();
    }
    // The conversion by back-end turns the stored form of the amount into Currency's raw integer,
    // so amounts are compared exactly and not as floating point.
    Currency dinheiro(qint64 chave2)
    {
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money,
                                                 this->valor("SELECT Valor FROM Contratos WHERE Chave2 = ?", {chave2}))
                                     .toLongLong());
    }
    // The operation is pasted between quotes into the statement, so it must not contain an
    // apostrophe.
    int auditorias(const char* operacao)
    {
        return this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Operacao = '%1'").arg(QLatin1String(operacao)));
    }
};
TYPED_TEST_SUITE(OperacoesContratos, bancoteste::Todos);

TYPED_TEST(OperacoesContratos, RepeticaoNumeraASerieECopiaOsCamposDoPrimeiro)
{
    const qint64 primeiro = this->titulo(QStringLiteral("ORIG"), 99.9, QStringLiteral("C1"), QDate(2024, 1, 31),
                                         QStringLiteral("mensal"));
    // Taken after the first title was written, so its own audit row does not count towards the
    // copies.
    const int inseridosAntes = this->auditorias("Inserindo");
    const QList<qint64> copias = receivables::RepetirContrato(this->d, primeiro, 11, 1);
    ASSERT_EQ(copias.size(), 11);
    // The first title is renumbered as part of the series: eleven copies and itself make twelve.
    EXPECT_EQ(this->campo(primeiro, "Documento"), QStringLiteral("01/12"));
    const QString chavePrimeiro = this->campo(primeiro, "Chave");
    for (int i = 0; i < copias.size(); ++i) {
        const qint64 c = copias[i];
        // The first copy, at index 0, belongs to February and the last, at index 10, to December.
        // Day 1 is used because it exists in each month; only the month length is wanted.
        const QDate mes(2024, i + 2, 1);
        EXPECT_EQ(this->campo(c, "Documento"), receivables::DocumentoSerieContrato(i + 2, 12));
        EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                                  this->valor("SELECT Vencimento FROM Contratos WHERE Chave2 = ?", {c}))
                      .toDate(),
                  QDate(2024, i + 2, mes.daysInMonth()));
        // The issue date is taken over from the first title and not set to the day of the
        // repetition.
        EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                                  this->valor("SELECT Emissao FROM Contratos WHERE Chave2 = ?", {c}))
                      .toDate(),
                  QDate(2024, 1, 2));
        EXPECT_EQ(this->dinheiro(c), Currency::fromCents(9990));
        EXPECT_EQ(this->campo(c, "Observacoes"), QStringLiteral("mensal"));
        EXPECT_EQ(this->campo(c, "Vendedor10"), QStringLiteral("V10"));
        EXPECT_EQ(this->campo(c, "PlanoContas"), QStringLiteral("P-ORIG"));
        EXPECT_EQ(this->campo(c, "Acompanhamento"), QStringLiteral("F"));
        // Not copied: the bank's number and the scheduling.
        EXPECT_EQ(this->campo(c, "NossoNumero"), QString());
        EXPECT_EQ(this->campo(c, "Agendar"), QString());
        // Chave must differ from that of the first title, unlike in a unification, where the new
        // title takes over an existing one.
        EXPECT_NE(this->campo(c, "Chave"), chavePrimeiro);
    }
    // One audit row for each copy; renumbering the first title adds none under this operation.
    EXPECT_EQ(this->auditorias("Inserindo") - inseridosAntes, 11);

    // N = 0 renumbers alone; P = 12 and 24 step whole years.
    const qint64 so = this->titulo(QStringLiteral("SO"), 10);
    // The result lists the new titles alone, so a series of one gives an empty list although the
    // first title was changed.
    EXPECT_TRUE(receivables::RepetirContrato(this->d, so, 0, 1).isEmpty());
    EXPECT_EQ(this->campo(so, "Documento"), QStringLiteral("01/01"));
    const qint64 anual = this->titulo(QStringLiteral("AN"), 10, QStringLiteral("C1"), QDate(2024, 2, 29));
    const QList<qint64> anos = receivables::RepetirContrato(this->d, anual, 2, 24);
    ASSERT_EQ(anos.size(), 2);
    // Two steps of 24 months from 29 February 2024 reach 29 February 2028. The step between falls
    // on 28 February 2026, so a date derived from the previous copy would have lost the 29th.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                              this->valor("SELECT Vencimento FROM Contratos WHERE Chave2 = ?", {anos[1]}))
                  .toDate(),
              QDate(2028, 2, 29));
}

TYPED_TEST(OperacoesContratos, UnificacaoSomaFechaOsMarcadosEPedeDireito)
{
    // This title only lends its key as the group number. Its 5.00 is not part of the sum, as it is
    // not in the list of titles to unify.
    const qint64 atual = this->titulo(QStringLiteral("ATUAL"), 5);
    const qint64 a = this->titulo(QStringLiteral("A"), 100.00);
    const qint64 b = this->titulo(QStringLiteral("B"), 50.10);
    // Stands last in the list, and the new title takes its document, Chave, notes and account from
    // the last one. The notes are filled here so that this can be seen.
    const qint64 c = this->titulo(QStringLiteral("C"), 0.90, QStringLiteral("C1"), QDate(2024, 1, 31), QStringLiteral("ultimo"));
    const qint64 outro = this->titulo(QStringLiteral("D"), 1, QStringLiteral("C2"));
    const QDate hoje(2024, 3, 1), venc(2024, 4, 10);

    // Titles of another client are counted by list entry: the one of C2 is given twice and counts
    // twice.
    EXPECT_EQ(receivables::ContratosDeOutroCliente(this->d, {a, outro, b, outro}), 2);
    EXPECT_THROW(receivables::UnificarContratos(this->d, atual, {a, outro}, venc, hoje), db::Error);

    this->semDireito = QStringList{QStringLiteral("Comissoes")};
    // These three titles belong to one client, so the missing right is the sole reason left for
    // the refusal.
    EXPECT_THROW(receivables::UnificarContratos(this->d, atual, {a, b, c}, venc, hoje), db::Error);
    this->semDireito.clear();
    // Counted before the failing run, so the comparison at the end also covers whatever a rolled
    // back unification might have left in the audit.
    const int auditoriasAntes = this->contar("SELECT COUNT(*) FROM LogSeguranca");

    // A title that another workstation deleted stops the run after the
    // first title was closed: nothing stays.
    this->exec("DELETE FROM Contratos WHERE Chave2 = ?", {b});
    EXPECT_THROW(receivables::UnificarContratos(this->d, atual, {a, b, c}, venc, hoje), db::Error);
    EXPECT_EQ(this->campo(a, "Origem"), QString());
    // No call has succeeded so far, so the whole table must be without a settled title, not just
    // the three in the list.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos WHERE Recebimento IS NOT NULL"), 0);
    // Taken before the replacement for B is written: the two rows added later are that replacement
    // and the unified title.
    const int linhasAntes = this->contar("SELECT COUNT(*) FROM Contratos");
    const qint64 b2 = this->titulo(QStringLiteral("B"), 50.10);

    const qint64 novo = receivables::UnificarContratos(this->d, atual, {a, b2, c}, venc, hoje);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos"), linhasAntes + 2);
    // 100.00 + 50.10 + 0.90 = 151.00.
    EXPECT_EQ(this->dinheiro(novo), Currency::fromCents(15100));
    EXPECT_EQ(this->campo(novo, "Documento"), QStringLiteral("C"));
    EXPECT_EQ(this->campo(novo, "Chave"), this->campo(c, "Chave"));
    EXPECT_EQ(this->campo(novo, "Observacoes"), QStringLiteral("ultimo"));
    EXPECT_EQ(this->campo(novo, "PlanoContas"), QStringLiteral("P-C"));
    EXPECT_EQ(this->campo(novo, "Portador"), QStringLiteral("01"));
    // The salesman and the bank's number are not taken over, although the last title has both.
    EXPECT_EQ(this->campo(novo, "Vendedor01"), QString());
    EXPECT_EQ(this->campo(novo, "NossoNumero"), QString());
    // The unified title is the open debt that replaces the three closed ones, so it must not be
    // settled itself.
    EXPECT_TRUE(this->valor("SELECT Recebimento FROM Contratos WHERE Chave2 = ?", {novo}).isNull());
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                              this->valor("SELECT Vencimento FROM Contratos WHERE Chave2 = ?", {novo}))
                  .toDate(),
              venc);
    // The new title is issued on the day of the unification; the last source has 2 January 2024.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                              this->valor("SELECT Emissao FROM Contratos WHERE Chave2 = ?", {novo}))
                  .toDate(),
              hoje);
    for (qint64 k : {a, b2, c}) {
        EXPECT_EQ(this->campo(k, "Origem"), QStringLiteral("UA"));
        // The sources point to the title passed as the current one, not to the new title.
        EXPECT_EQ(this->valor("SELECT Unificado FROM Contratos WHERE Chave2 = ?", {k}).toLongLong(), atual);
        EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                                  this->valor("SELECT Recebimento FROM Contratos WHERE Chave2 = ?", {k}))
                      .toDate(),
                  hoje);
    }
    // No audit row for the statements of the unification (the new B wrote its own).
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca"), auditoriasAntes + 1);
    // A title already closed is not unified again.
    EXPECT_THROW(receivables::UnificarContratos(this->d, atual, {a, novo}, venc, hoje), db::Error);
}

TYPED_TEST(OperacoesContratos, AcrescimoLivreDescontoPedeDireitoEZeraPeloCentavo)
{
    const qint64 t = this->titulo(QStringLiteral("T"), 100);
    const int auditoriasAntes = this->contar("SELECT COUNT(*) FROM LogSeguranca");
    this->semDireito = QStringList{QStringLiteral("ExcluirContratos")};
    // With the right missing an addition still goes through: 100.00 + 10.50 = 110.50.
    EXPECT_EQ(receivables::AjustarValorContrato(this->d, t, Currency::fromCents(1050), false), Currency::fromCents(11050));
    // Caught by hand because the message matters too; ADD_FAILURE reports the case where nothing
    // is thrown.
    try {
        receivables::AjustarValorContrato(this->d, t, Currency::fromCents(100), true);
        ADD_FAILURE();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), receivables::MensagemDiminuirContrato);
    }
    // The refused discount must leave the amount reached by the addition before it.
    EXPECT_EQ(this->dinheiro(t), Currency::fromCents(11050));
    this->semDireito.clear();
    // A discount that leaves less than half a cent stores 0; a larger one a negative value.
    EXPECT_EQ(receivables::AjustarValorContrato(this->d, t, Currency::parse(QStringLiteral("110,5049")).value(), true),
              Currency());
    EXPECT_EQ(this->dinheiro(t), Currency());
    // Starting from 0, a discount of 5.00 gives -5.00: the rounding to zero does not stop an
    // amount from going below it.
    EXPECT_EQ(receivables::AjustarValorContrato(this->d, t, Currency::fromCents(500), true), Currency::fromCents(-500));
    // Changing the amount writes neither an audit row nor a cash entry, the refused discount
    // included.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca"), auditoriasAntes);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), 0);
}

TYPED_TEST(OperacoesContratos, NotasMarcamOTituloEAUltimaExcluidaDesmarca)
{
    const qint64 t = this->titulo(QStringLiteral("N"), 10);
    const int editandoAntes = this->auditorias("Editando");
    // A note made of blanks is refused, and the flag must then stay as it was.
    EXPECT_FALSE(receivables::AdicionarAcompanhamentoContrato(this->d, t, QStringLiteral("  "), QStringLiteral("ANA")));
    EXPECT_EQ(this->campo(t, "Acompanhamento"), QStringLiteral("F"));
    // Both texts are too long on purpose: 120 characters are cut to 100 and the 60 of the name to
    // 50, and the note is still accepted.
    ASSERT_TRUE(receivables::AdicionarAcompanhamentoContrato(this->d, t, QString(120, u'x'), QString(60, u'R')));
    EXPECT_EQ(this->campo(t, "Acompanhamento"), QStringLiteral("T"));
    // Setting the flag counts as one edit of the title in the audit; the refused note before it
    // added none.
    EXPECT_EQ(this->auditorias("Editando") - editandoAntes, 1);
    EXPECT_EQ(this->valor("SELECT Historico FROM AcompanhamentoContrato WHERE Chave1 = ?", {t}).toString().size(), 100);
    EXPECT_EQ(this->valor("SELECT Responsavel FROM AcompanhamentoContrato WHERE Chave1 = ?", {t}).toString().size(), 50);
    // With a note left the flag stays; with none it goes.
    EXPECT_FALSE(receivables::ConferirAcompanhamentoContrato(this->d, t));
    // Deleting the note directly leaves the flag untouched, so the title is still marked until the
    // check below runs.
    this->exec("DELETE FROM AcompanhamentoContrato WHERE Chave1 = ?", {t});
    // True means that the check cleared the flag; with a note left it answered false.
    EXPECT_TRUE(receivables::ConferirAcompanhamentoContrato(this->d, t));
    EXPECT_EQ(this->campo(t, "Acompanhamento"), QStringLiteral("F"));
}

TYPED_TEST(OperacoesContratos, LiberarEBloquearAgendamentoGuardamAsObservacoesDoUsuario)
{
    // obs is what the title starts with and must have again after blocking; liberada is what it
    // shows while released.
    struct Caso {
        QString obs, liberada;
    };
    // The added text is set off with a dash only when there are notes before it. In the last case
    // 90 characters plus the 23 of dash and text would make 113.
    const QList<Caso> casos = {
        {QString(), QStringLiteral("Agendamento liberado")},
        {QStringLiteral("cliente pede manhã"), QStringLiteral("cliente pede manhã - Agendamento liberado")},
        // No room for the text: the user's notes stay as they are.
        {QString(90, u'o'), QString(90, u'o')},
    };
    for (const Caso& c : casos) {
        const qint64 t = this->titulo(QStringLiteral("AG"), 10, QStringLiteral("C1"), QDate(2024, 1, 31), c.obs);
        // The title starts blocked, so the first call of each round releases it and the second
        // blocks it. The second round shows that blocking removed exactly what releasing had
        // added; otherwise the text would pile up or eat into the notes.
        for (int vez = 0; vez < 2; ++vez) {
            EXPECT_TRUE(receivables::AlternarAgendamentoContrato(this->d, t));
            EXPECT_EQ(this->campo(t, "Agendar"), QStringLiteral("T"));
            EXPECT_EQ(this->campo(t, "Observacoes"), c.liberada);
            EXPECT_FALSE(receivables::AlternarAgendamentoContrato(this->d, t));
            EXPECT_EQ(this->campo(t, "Agendar"), QStringLiteral("F"));
            EXPECT_EQ(this->campo(t, "Observacoes"), c.obs);
        }
    }
}
