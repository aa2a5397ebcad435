// Paying forecasts into the cash book and reversing them, the cheque
// counters, the cheque printer's answers and a port that cannot be opened,
// on every back-end.
#include "BancoFinanceiro.h"

#include "finance/BaixaPrevisoes.h"
#include "finance/Cheques.h"
#include "platform/cheque/ImpressoraCheque.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

using bancoteste::Todos;

template <class B>
class BaixaPrevisoes : public BancoCaixa<B> {
protected:
    // Inserts an unpaid forecast with a positive amount and gives back its key. Account 3.1 and
    // cost centre 0001 are fixed, and the tests expect them in the cash book. origem matters only
    // to the reversal tests, which use "P" and "un" for forecasts closed in another way.
    qint64 previsao(const char* valor, const QString& documento, const QString& historico,
                    const QString& observacoes = {}, const QString& origem = QStringLiteral("0"))
    {
        this->inserir(QStringLiteral("Orcamento"),
                      {{"Chave", "00001"}, {"Emissao", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                       {"Vencimento", QDateTime(QDate(2026, 3, 20), QTime(0, 0))}, {"Documento", documento},
                       {"Historico", historico}, {"Observacoes", observacoes}, {"Valor", QString::fromLatin1(valor)},
                       {"Despesa", "3.1"}, {"Grupo", "0001"}, {"ER", "F"}, {"Origem", origem}, {"Custo", "Não"}});
        // The highest key is the row just inserted only because nothing else inserts forecasts at
        // that moment and keys grow.
        return this->contar(QStringLiteral("SELECT MAX(Chave2) FROM Orcamento"));
    }
    // Leaves account, cost centre and cheque proposal unset, so a payment keeps the forecast's own
    // values and no cheque counter takes part. The default document is the number proposed after a
    // counter of 10.
    finance::ParametrosBaixaPrevisoes parametros(const QString& documento = QStringLiteral("000011"))
    {
        finance::ParametrosBaixaPrevisoes p;
        p.operacao = QStringLiteral("02");
        p.documento = documento;
        p.data = QDate(2026, 3, 25);
        return p;
    }
    // Another workstation on the same database.
    std::unique_ptr<db::Database> outraEstacao()
    {
        // A second connection under its own name but with the same parameters, so both sides work
        // on one database. The caller owns it.
        auto o = std::make_unique<db::Database>(QStringLiteral("outra-estacao-cheque"));
        o->configure(this->d.params());
        QString erro;
        // EXPECT and not ASSERT, because the fatal form returns without a value and this function
        // must return the connection.
        EXPECT_TRUE(bancoteste::Conectar(*o, &erro)) << erro.toStdString();
        return o;
    }
    // Gives one text per cash-book row, columns joined by bars, in key order, so a whole payment
    // can be compared with a single list.
    QStringList linhasCaixa()
    {
        QStringList r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Chave3, Valor, Historico, Despesa, Grupo, Operacao, Documento, Origem, Debito, "
                                    "CCorrente FROM Caixa ORDER BY Chave"));
        while (q->next()) {
            QStringList c;
            // Column 1 is Valor, which back-ends store in different forms; going through fromDb
            // and two decimals makes the expected text, such as -100.00, the same for all.
            for (int i = 0; i < 10; ++i)
                c << (i == 1 ? Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(1)).toLongLong())
                                   .toPlainString(2)
                             : q->value(i).toString());
            r << c.join(u'|');
        }
        return r;
    }
};
TYPED_TEST_SUITE(BaixaPrevisoes, Todos);

TYPED_TEST(BaixaPrevisoes, TresPrevisoesViramTresDebitosEUmTotal)
{
    const qint64 a = this->previsao("100", QStringLiteral("NF 12"), QStringLiteral("Aluguel"), QStringLiteral("março"));
    const qint64 b = this->previsao("50", {}, QStringLiteral("Luz"));
    const qint64 c = this->previsao("25", QStringLiteral("R 3"), QStringLiteral("Água"));
    finance::ParametrosBaixaPrevisoes p = this->parametros();
    const Currency total = finance::BaixarPrevisoes(this->d, {a, b, c}, p);
    // The total comes back positive, 100 + 50 + 25, while the rows below hold negative amounts.
    EXPECT_EQ(total, Currency::fromInt(175));
    // Exactly three rows are expected, so the total is returned and not posted. The history joins
    // document, " - ", text and the notes in brackets; an empty document drops its dash and empty
    // notes drop the brackets, as "Luz" shows. The first column links each row to its forecast.
    EXPECT_EQ(this->linhasCaixa(),
              (QStringList{QStringLiteral("%1|-100.00|NF 12 - Aluguel(março)|3.1|0001|02|000011|PRE|T|AUTO").arg(a),
                           QStringLiteral("%1|-50.00|Luz|3.1|0001|02|000011|PRE|T|AUTO").arg(b),
                           QStringLiteral("%1|-25.00|R 3 - Água|3.1|0001|02|000011|PRE|T|AUTO").arg(c)}));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Pagamento IS NOT NULL AND Documento2 = '000011'")), 3);

    // A chosen account and cost centre replace the forecast's.
    const qint64 d = this->previsao("10", {}, QStringLiteral("Frete"));
    p.planoContas = QStringLiteral("4.1");
    p.centroCustos = QStringLiteral("0002");
    finance::BaixarPrevisoes(this->d, {d}, p);
    // The forecast itself was inserted with 3.1 and 0001, so 4.1 and 0002 can only come from the
    // parameters.
    EXPECT_EQ(this->linhasCaixa().last(), QStringLiteral("%1|-10.00|Frete|4.1|0002|02|000011|PRE|T|AUTO").arg(d));
}

TYPED_TEST(BaixaPrevisoes, PrevisaoJaPagaDesfazAAcaoInteira)
{
    const qint64 a = this->previsao("100", QStringLiteral("NF 1"), QStringLiteral("Aluguel"));
    const qint64 b = this->previsao("50", QStringLiteral("NF 2"), QStringLiteral("Luz"));
    // The other workstation pays NF 2 first.
    {
        std::unique_ptr<db::Database> outra = this->outraEstacao();
        // The document "OUTRA" marks who paid, so the last check can tell this payment from the
        // refused one.
        finance::BaixarPrevisoes(*outra, {b}, this->parametros(QStringLiteral("OUTRA")));
        outra->close();
    }
    try {
        // The list mixes a payable forecast with one already paid. The refusal must cover both: a
        // may not stay paid just because only b was stale.
        finance::BaixarPrevisoes(this->d, {a, b}, this->parametros());
        // Reached only when nothing was thrown, that is, when the second payment went through.
        FAIL() << "baixou duas vezes";
    } catch (const db::Stale& e) {
        EXPECT_EQ(e.mensagem(), db::staleMessage());
    }
    // The single row is the other workstation's payment of b; a row for a would mean that half of
    // the action had been kept.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 1);
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Pagamento FROM Orcamento WHERE Chave2 = ?"), {a}).isNull());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento2 FROM Orcamento WHERE Chave2 = ?"), {b}).toString(), u"OUTRA");
}

TYPED_TEST(BaixaPrevisoes, EstornoApagaTodasAsLinhasPREDaPrevisao)
{
    const qint64 a = this->previsao("100", QStringLiteral("NF 1"), QStringLiteral("Aluguel"));
    const qint64 b = this->previsao("40", QStringLiteral("NF 2"), QStringLiteral("Luz"));
    // An earlier payment of A, reversed by hand long ago, left its row.
    this->lancar(QStringLiteral("PRE"), QStringLiteral("antiga"), "-100", 30, a);
    // Same forecast key but another origin: this row must survive, which shows that the reversal
    // filters by origin as well as by key.
    this->lancar(QStringLiteral("CAR"), QStringLiteral("de outra origem"), "-100", 30, a);
    finance::BaixarPrevisoes(this->d, {a, b}, this->parametros());
    // Two rows go: the old PRE row and the one the payment just wrote.
    EXPECT_EQ(finance::EstornarPrevisoes(this->d, {a}).linhasApagadas, 2);
    // What is left for a is the CAR row; the payment of b, made in the same call, is untouched.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Chave3 = ?"), {a}), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Chave3 = ?"), {b}), 1);
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Pagamento FROM Orcamento WHERE Chave2 = ?"), {a}).isNull());
    // A reversed forecast is open again, yet its document field keeps the trace "Estorno" instead
    // of becoming empty.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento2 FROM Orcamento WHERE Chave2 = ?"), {a}).toString(), u"Estorno");
}

TYPED_TEST(BaixaPrevisoes, EstornoDeixaAsFechadasPorParcelamentoOuUnificacao)
{
    const qint64 a = this->previsao("100", QStringLiteral("NF 1"), QStringLiteral("Aluguel"));
    const qint64 p = this->previsao("90", QStringLiteral("PARC"), QStringLiteral("Parcelado"), {}, QStringLiteral("P"));
    const qint64 u = this->previsao("80", QStringLiteral("UNIF"), QStringLiteral("Unificado"), {}, QStringLiteral("un"));
    finance::BaixarPrevisoes(this->d, {a}, this->parametros());
    // Closes the two forecasts directly, without cash-book rows, as forecasts that were never paid
    // through the cash book.
    this->exec(QStringLiteral("UPDATE Orcamento SET Pagamento = ? WHERE Chave2 IN (?, ?)"),
               {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate(2026, 3, 1), QTime(0, 0))), p, u});
    const finance::ResultadoEstorno r = finance::EstornarPrevisoes(this->d, {a, p, u});
    // Refused forecasts are reported by their document, not by key, and do not stop the others in
    // the same call.
    EXPECT_EQ(r.recusados, (QStringList{QStringLiteral("PARC"), QStringLiteral("UNIF")}));
    // Only a had a cash-book row, so one deletion is the whole effect.
    EXPECT_EQ(r.linhasApagadas, 1);
    // The others are reversed; the closed ones stay closed.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Chave3 = ?"), {a}), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Pagamento IS NULL")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Pagamento IS NOT NULL AND Origem IN ('P', 'un')")), 2);
}

TYPED_TEST(BaixaPrevisoes, ContadorDaContaSoAvancaNaConfirmacao)
{
    this->exec(QStringLiteral("UPDATE Operacoes SET Cheque = 10 WHERE Operacao = '02'"));
    // Queries the database on each call, so every check sees the stored counter and not a
    // remembered value.
    const auto lido = [this] { return this->contar(QStringLiteral("SELECT Cheque FROM Operacoes WHERE Operacao = '02'")); };
    // Proposing writes nothing: a cancelled dialog leaves no gap.
    finance::PropostaCheque p = finance::ProporCheque(this->d, finance::ContadorCheque::Conta, QStringLiteral("02"));
    EXPECT_TRUE(p.mantem);
    // The counter holds the last number used: 10 gives 11, padded to six digits.
    EXPECT_EQ(p.documento(), u"000011");
    EXPECT_EQ(lido(), 10);
    // Another number typed leaves the counter.
    EXPECT_EQ(finance::GravarNumeroCheque(this->d, p, QStringLiteral("000015")), finance::GravacaoCheque::Mantido);
    // The number typed, 15, differs from the proposed 11, and an account's counter moves only for
    // the number it proposed.
    EXPECT_EQ(lido(), 10);
    // The proposal confirmed advances it.
    EXPECT_EQ(finance::GravarNumeroCheque(this->d, p, QStringLiteral("000011")), finance::GravacaoCheque::Gravado);
    EXPECT_EQ(lido(), 11);
    // An account without a counter proposes nothing.
    EXPECT_FALSE(finance::ProporCheque(this->d, finance::ContadorCheque::Conta, QStringLiteral("01")).mantem);
}

TYPED_TEST(BaixaPrevisoes, DuasEstacoesNuncaTomamOMesmoNumero)
{
    this->exec(QStringLiteral("UPDATE Operacoes SET Cheque = 10 WHERE Operacao = '02'"));
    const qint64 a = this->previsao("100", QStringLiteral("NF 1"), QStringLiteral("Aluguel"));
    const qint64 b = this->previsao("50", QStringLiteral("NF 2"), QStringLiteral("Luz"));
    std::unique_ptr<db::Database> outra = this->outraEstacao();
    // Both dialogs open and propose 000011.
    finance::ParametrosBaixaPrevisoes p1 = this->parametros(), p2 = this->parametros();
    // Each proposal is read through its own connection while the counter is still 10, so both hold
    // 000011.
    p1.chequeConta = finance::ProporCheque(this->d, finance::ContadorCheque::Conta, QStringLiteral("02"));
    p2.chequeConta = finance::ProporCheque(*outra, finance::ContadorCheque::Conta, QStringLiteral("02"));
    // The other workstation pays first and moves the counter to 11, which makes the proposal in p1
    // outdated.
    finance::BaixarPrevisoes(*outra, {b}, p2);
    try {
        finance::BaixarPrevisoes(this->d, {a}, p1);
        FAIL() << "dois cheques 000011";
    } catch (const finance::ChequeUsadoEmOutraEstacao& e) {
        // The exception carries a fresh proposal, already based on the new counter, so the caller
        // needs no further query.
        EXPECT_EQ(e.nova.documento(), u"000012");
        // Proposed again, the payment goes through with the next number.
        p1.chequeConta = e.nova;
        // Proposal and document must change together, since the counter advances only when the
        // document is the number proposed.
        p1.documento = e.nova.documento();
    }
    // The refused attempt left the forecast unpaid, so the same payment can be tried again.
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Pagamento FROM Orcamento WHERE Chave2 = ?"), {a}).isNull());
    finance::BaixarPrevisoes(this->d, {a}, p1);
    // Counter 10 went to 11 with the other workstation and to 12 with this one: two payments, two
    // numbers.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT Cheque FROM Operacoes WHERE Operacao = '02'")), 12);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento2 FROM Orcamento WHERE Chave2 = ?"), {a}).toString(), u"000012");
    outra->close();
}

TYPED_TEST(BaixaPrevisoes, ContadorDaEmpresaSoTomaNumerosInteiros)
{
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET Cheque = 7"));
    const auto lido = [this] { return this->contar(QStringLiteral("SELECT Cheque FROM Cad_Empresa")); };
    const finance::PropostaCheque p = finance::ProporCheque(this->d, finance::ContadorCheque::Empresa);
    EXPECT_EQ(p.documento(), u"000008");
    // Letters, text that merely starts with a digit, a negative number, and eleven digits, more
    // than a 32-bit integer holds (2147483647). None may reach the counter.
    const QList<QPair<QString, finance::GravacaoCheque>> casos = {
        {QStringLiteral("ABC 1"), finance::GravacaoCheque::Mantido},
        {QStringLiteral("1; DELETE"), finance::GravacaoCheque::Mantido},
        {QStringLiteral("-5"), finance::GravacaoCheque::Mantido},
        {QStringLiteral("99999999999"), finance::GravacaoCheque::Mantido}};
    for (const auto& c : casos) {
        EXPECT_EQ(finance::GravarNumeroCheque(this->d, p, c.first), c.second) << c.first.toStdString();
        // Checked inside the loop, so a case that did change the counter is caught at once and not
        // hidden by the next one.
        EXPECT_EQ(lido(), 7);
    }
    // A whole number other than the proposal is taken (a pre-dated cheque book).
    EXPECT_EQ(finance::GravarNumeroCheque(this->d, p, QStringLiteral("000120")), finance::GravacaoCheque::Gravado);
    // The company's counter takes 120 although 8 was proposed, unlike an account's counter. The
    // proposal p was read at 7 and is now outdated, so even its own number 000008 must be answered
    // with Mudou.
    EXPECT_EQ(lido(), 120);
    // The same proposal a second time: the counter moved.
    EXPECT_EQ(finance::GravarNumeroCheque(this->d, p, QStringLiteral("000008")), finance::GravacaoCheque::Mudou);
}

TYPED_TEST(BaixaPrevisoes, ValorDoChequeDoCaixaEOsDebitos)
{
    const qint64 a = this->lancar(QStringLiteral(""), QStringLiteral("Peças"), "-1234.56");
    const qint64 b = this->lancar(QStringLiteral(""), QStringLiteral("Pneus"), "-100");
    // Cash-book debits are negative; the cheque's amount is their sum with the sign turned, here
    // 1234.56 alone and 1234.56 + 100 = 1334.56 for both rows.
    EXPECT_EQ(finance::ValorChequeCaixa(this->d, {a}), *Currency::parse(QStringLiteral("1234.56")));
    EXPECT_EQ(finance::ValorChequeCaixa(this->d, {a, b}), *Currency::parse(QStringLiteral("1334.56")));
    const QList<finance::LinhaCopiaCheque> l = finance::LinhasCopiaCaixa(this->d, {a}, true, 20);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].valor, u"1.234,56");
    EXPECT_EQ(finance::BancoChequeDaConta(this->d, QStringLiteral("02")), u"341");
    this->exec(QStringLiteral("UPDATE Operacoes SET BancoCheque = '237' WHERE Operacao = '02'"));
    // The answer follows the BancoCheque column on the next call, so an earlier answer is not
    // kept.
    EXPECT_EQ(finance::BancoChequeDaConta(this->d, QStringLiteral("02")), u"237");
}

// ---- cheque printer and ports (no database)

TEST(ImpressoraCheque, CadaResultadoTemSuaMensagemEAPortaSempreFecha)
{
    // inicia and imprime are the scripted answers to opening and printing; imprimiu says whether
    // printing should be reached at all.
    struct Caso {
        int inicia, imprime;
        const char* mensagem;
        bool imprimiu;
    };
    // An answer of 0 gives the same message when opening and when printing, so only imprimiu tells
    // the two cases apart. Code 7 stands for an answer without a text of its own: its number goes
    // into the message.
    const Caso casos[] = {
        {1, 1, "Os dados foram enviados com sucesso.", true},
        {1, 0, "Erro de Comunicação com a Impressora. Verifique.", true},
        {1, -2, "Parâmetro Inválido. Verifique.", true},
        {1, -3, "Banco não encontrado no arquivo de bancos. Verifique.", true},
        {1, 7, "Erro na impressora de cheques, código 7", true},
        {0, 1, "Erro de Comunicação com a Impressora. Verifique.", false},
    };
    for (const Caso& c : casos) {
        // New for each case, so a message left by an earlier case cannot satisfy the check.
        RespostasRoteirizadas r;
        cheque::ImpressoraChequeGravada f;
        f.resultadoInicia = c.inicia;
        f.resultadoImprime = c.imprime;
        const int res = finance::ImprimirNaImpressoraCheque(f, QStringLiteral("COM2"), QStringLiteral("237"),
                                                            *Currency::parse(QStringLiteral("-1234.56")), QStringLiteral("Fulano"),
                                                            QStringLiteral("Curitiba"), QDate(2024, 3, 5));
        // The result is the printer's answer if printing took place, otherwise the answer to
        // opening.
        EXPECT_EQ(res, c.imprimiu ? c.imprime : c.inicia);
        EXPECT_TRUE(r.contem(QString::fromUtf8(c.mensagem))) << c.mensagem;
        // The recorded calls fix order and content: -1234.56 goes out unsigned as 1.234,56, the
        // date as day, month and year without separators, and the final bar stands before an empty
        // sixth text. FechaPorta is expected even after a failed opening.
        QStringList esperado{QStringLiteral("IniciaPorta COM2")};
        if (c.imprimiu) esperado << QStringLiteral("ImprimeCheque 237|1.234,56|Fulano|Curitiba|05032024|");
        esperado << QStringLiteral("FechaPorta");
        EXPECT_EQ(f.chamadas, esperado);
    }
}

TEST(ImpressoraCheque, SubstitutoLocalEscreveOsSeisTextosNaPorta)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("cheque.txt"));
    cheque::ImpressoraChequeLocal l(nullptr);
    // A plain file path takes the place of the port name, so the output can be read back.
    ASSERT_EQ(l.IniciaPorta(arquivo), cheque::Sucesso);
    EXPECT_EQ(l.ImprimeCheque(QStringLiteral("341"), QStringLiteral("10,00"), QStringLiteral("José"), QStringLiteral("Lapa"),
                              QStringLiteral("05032024"), QString()),
              cheque::Sucesso);
    // The port is closed before reading, so that everything written is in the file.
    l.FechaPorta();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The é must be the single byte E9, not the two bytes of UTF-8. The line ends in CR LF, and
    // the empty sixth text leaves the bar before it.
    EXPECT_EQ(f.readAll(), QByteArray("341|10,00|Jos\xe9|Lapa|05032024|\r\n"));
    // A port that cannot be opened answers 0.
    cheque::ImpressoraChequeLocal ruim(nullptr);
    // The folder does not exist, so the file cannot be created and the opening has to fail.
    EXPECT_EQ(ruim.IniciaPorta(pasta.filePath(QStringLiteral("nao/existe/cheque.txt"))), cheque::ErroComunicacao);
}

TEST(ImpressoraCheque, PortaQueNaoAbreDaMensagemSemQuebrar)
{
    RespostasRoteirizadas r;
    finance::DadosCheque d;
    d.valor = Currency::fromInt(10);
    d.data = QDate(2024, 3, 5);
    QTemporaryDir pasta;
    EXPECT_FALSE(finance::EnviarChequeTexto(pasta.filePath(QStringLiteral("nao/existe/lpt")), nullptr, d));
    // Failure must also reach the user as a message, not only as the false result.
    EXPECT_FALSE(r.textos().isEmpty());
    // Words longer than the form: refused, nothing written.
    RespostasRoteirizadas r2;
    // 144895959 cents are 1,448,959.59, an amount whose words are too long for the form.
    d.valor = Currency::fromCents(144895959);
    const QString arquivo = pasta.filePath(QStringLiteral("cheque.prn"));
    EXPECT_FALSE(finance::EnviarChequeTexto(arquivo, nullptr, d));
    EXPECT_TRUE(r2.contem(finance::ExtensoNaoCabe));
    // The refusal comes before the file is opened: not even an empty one may appear. The next step
    // then uses the same path with an amount that fits.
    EXPECT_FALSE(QFile::exists(arquivo));
    // The form fits: the file holds the cheque.
    d.valor = Currency::fromInt(10);
    EXPECT_TRUE(finance::EnviarChequeTexto(arquivo, nullptr, d));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must match the text of ChequeTexto byte for byte, so sending adds and converts
    // nothing.
    EXPECT_EQ(f.readAll(), *finance::ChequeTexto(d));
}

TEST(ImpressoraCheque, FormaDoCaixaPorTipoEPerfil)
{
    EXPECT_EQ(finance::FormaChequeCaixa(1, false), finance::FormaCheque::Caixa1);
    EXPECT_EQ(finance::FormaChequeCaixa(2, false), finance::FormaCheque::Caixa2);
    EXPECT_EQ(finance::FormaChequeCaixa(3, true), finance::FormaCheque::Perfil67);
    // Type 3 has a form only when the profile flag is set; without it the answer is an empty
    // optional, which callers must test before use.
    EXPECT_FALSE(finance::FormaChequeCaixa(3, false).has_value());
}
