// Paying, reversing and printing cheques from the forecasts window and the
// cash book, driven as a clerk does, offscreen, on every back-end.
#include "BancoFinanceiro.h"

#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/AjustesInstalacao.h"
#include "finance/ChequeTexto.h"
#include "finance/OperacoesPrevisoes.h"
#include "finance/UCaixa.h"
#include "finance/UConfOperacaoCAP.h"
#include "finance/UDespesasPagar.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/report/Report.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using bancoteste::Todos;

// Cheques go to a plain file that stands in for the printer port, reports go to the list
// impressos, and message boxes are answered and recorded by respostas, so a test can compare what
// was printed and asked with what the tables hold.
template <class B>
class JanelasCheque : public BancoCaixa<B> {
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp returns from that function alone, so it is tested again
        // here before the database is touched.
        BancoCaixa<B>::SetUp();
        if (this->IsSkipped()) return;
        // Operation 02 gets a cheque counter at 10, so its next number is 000011; operation 01 is
        // left without one, which the dialog test relies on.
        this->exec(QStringLiteral("UPDATE Operacoes SET Cheque = 10 WHERE Operacao = '02'"));
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET Cidade = 'Lapa'"));
        m_instalacao.emplace();
        (*m_instalacao)->ImpressoraDOS = porta();
        (*m_instalacao)->TipoCheque = 1;
        // The settings are applied after both fields are set; a test that changes one later, as
        // with TipoCheque = 3, has to apply them again.
        m_instalacao->Aplicar();
        // Three forecasts with no payment date, 100 + 50 + 25 = 175 in all. The tests expect this
        // total and this count of three.
        for (const auto& [doc, valor] : QList<QPair<const char*, const char*>>{{"NF 1", "100"}, {"NF 2", "50"}, {"NF 3", "25"}})
            this->inserir(QStringLiteral("Orcamento"),
                          {{"Chave", "00001"}, {"Emissao", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                           {"Vencimento", QDateTime(QDate(2026, 3, 20), QTime(0, 0))}, {"Documento", doc},
                           {"Historico", "Aluguel"}, {"Valor", valor}, {"Despesa", "3.1"}, {"Origem", "0"},
                           {"Custo", "Não"}});
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. After a skip the optional was never filled, and
        // resetting it then does nothing.
        m_instalacao.reset();
        BancoCaixa<B>::TearDown();
    }
    QString porta() const { return m_pasta.filePath(QStringLiteral("cheque.prn")); }
    // A file that does not exist reads as empty bytes, so an empty result is how the tests see
    // that no cheque was printed.
    QByteArray impresso()
    {
        QFile f(porta());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<TFDespesasPagar> abrir()
    {
        auto w = std::make_unique<TFDespesasPagar>(this->d);
        // Takes the place of the printing: the report is laid out, its copies and title are noted
        // as in "1x Cópia de cheque", and true reports success. The lambda holds this, so the
        // window must not outlive the fixture.
        w->ImprimirSemPrevia = [this](report::Report& r, const QString&, int copias) {
            r.prepare();
            impressos << QStringLiteral("%1x %2").arg(copias).arg(r.title);
            return true;
        };
        w->resize(1269, 700);
        return w;
    }
    // The name is the object name of a tool button inside the window. It has to exist, because the
    // pointer found is used at once.
    void clicar(QWidget& w, const char* nome) { w.findChild<QToolButton*>(QLatin1String(nome))->click(); }
    void selecionarTodas(TFDespesasPagar& w) { w.DBGDespesas->selectAll(); }
    qlonglong contador() { return this->contar(QStringLiteral("SELECT Cheque FROM Operacoes WHERE Operacao = '02'")); }

    // Each test has its own fixture object and so its own folder, which means the port file does
    // not exist until that test prints.
    QTemporaryDir m_pasta;
    std::optional<config::InstalacaoTemporaria> m_instalacao;
    RespostasRoteirizadas respostas;
    QStringList impressos;
};
TYPED_TEST_SUITE(JanelasCheque, Todos);

TYPED_TEST(JanelasCheque, BaixaComChequeECopiaDepoisEstorno)
{
    auto w = this->abrir();
    QString documentoProposto;
    // Runs in place of the modal loop: the dialog is filled in by code and its OK clicked, and the
    // result goes back to the window. The cast to a reference throws if another kind of dialog is
    // opened.
    w->ExecutarDialogo = [&](QDialog& d) {
        auto& dlg = dynamic_cast<TFConfOperacaoCAP&>(d);
        dlg.CBOperacao->setCurrentIndex(dlg.CBOperacao->findData(QStringLiteral("02")));
        // Read after the account is chosen, since the proposed number comes from that account's
        // counter.
        documentoProposto = dlg.EDocumento->text();
        dlg.CBCheque->setChecked(true);
        dlg.CBComprovante->setChecked(true);
        dlg.ENominal->setText(QStringLiteral("Imobiliária"));
        dlg.BBOK->click();
        return d.result();
    };
    this->selecionarTodas(*w);
    this->clicar(*w, "SBBaixa");
    // The counter at 10 plus one, padded to six digits. The three titles share this one document
    // number, and the counter is stored as 11.
    EXPECT_EQ(documentoProposto, u"000011");
    EXPECT_EQ(this->contador(), 11);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'PRE' AND Documento = '000011'")), 3);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Pagamento IS NULL")), 0);
    // The expected bytes are built from the total of the three titles, the payee typed in the
    // dialog and the city set in SetUp, then compared whole with the port file.
    finance::DadosCheque d;
    d.valor = Currency::fromInt(175);
    d.nominal = QStringLiteral("Imobiliária");
    d.cidade = QStringLiteral("Lapa");
    d.data = QDate::currentDate();
    d.descricaoOperacao = QStringLiteral("Banco do Brasil");
    EXPECT_EQ(this->impresso(), *finance::ChequeTexto(d));
    EXPECT_EQ(this->impressos, QStringList{QStringLiteral("1x Cópia de cheque")});
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("Posicione o cheque na impressora.")));
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("Posicione o comprovante na impressora.")));
    // Paid titles leave the list of open ones without the window being opened again.
    EXPECT_EQ(w->QDespesas.RecordCount(), 0);

    // The paid view reverses them.
    this->clicar(*w, "SBAltera");
    this->selecionarTodas(*w);
    this->respostas.limpar();
    // The same button now reverses, because the window shows paid titles. The answers were cleared
    // just before, so the question found below belongs to this click.
    this->clicar(*w, "SBBaixa");
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("Estornar este(s) título")));
    // The reversal removes the cash rows instead of posting opposite ones, and marks the three
    // forecasts with 'Estorno'.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'PRE'")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Documento2 = 'Estorno'")), 3);
}

TYPED_TEST(JanelasCheque, OChequeEOTotalBaixadoQuandoOutraEstacaoMudaUmValor)
{
    auto w = this->abrir();
    w->ExecutarDialogo = [&](QDialog& d) {
        auto& dlg = dynamic_cast<TFConfOperacaoCAP&>(d);
        dlg.CBOperacao->setCurrentIndex(dlg.CBOperacao->findData(QStringLiteral("02")));
        dlg.CBCheque->setChecked(true);
        dlg.ENominal->setText(QStringLiteral("Imobiliária"));
        dlg.BBOK->click();
        return d.result();
    };
    // The list shows 100,00, 50,00 and 25,00; meanwhile another workstation
    // adds 10,00 to NF 2.
    this->selecionarTodas(*w);
    {
        // A second connection plays the other workstation. The block ends its work before the
        // payment, so the window meets a change already made, with its own list still adding up to
        // 175.
        auto outra = bancoteste::OutraEstacao(this->d);
        ASSERT_TRUE(outra);
        const qint64 nf2 = this->contar(QStringLiteral("SELECT Chave2 FROM Orcamento WHERE Documento = 'NF 2'"));
        finance::previsoes::AjustarValor(*outra, nf2, Currency::fromInt(10), false, QStringLiteral("multa"));
        // The cache is dropped by connection name while that connection is still open, before the
        // close.
        db::sql::dropCache(outra->connectionName());
        outra->close();
    }
    this->clicar(*w, "SBBaixa");
    // Refused whole: no cash row, no forecast paid, no cheque, the counter kept.
    EXPECT_EQ(this->respostas.ultimo(), db::staleMessage());
    EXPECT_FALSE(this->respostas.contem(QStringLiteral("Posicione o cheque na impressora.")));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Pagamento IS NOT NULL")), 0);
    EXPECT_TRUE(this->impresso().isEmpty());
    EXPECT_EQ(this->contador(), 10);
    // The list read again shows 60,00: paid now, the cheque is the total posted.
    this->selecionarTodas(*w);
    // The dialog script set above is still in place, so the second payment is filled in the same
    // way and differs just in the values read again.
    this->clicar(*w, "SBBaixa");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Pagamento IS NOT NULL")), 3);
    db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT SUM(Valor) FROM Caixa WHERE Origem = 'PRE'"));
    ASSERT_TRUE(q->next());
    // The sum comes back in the form of each back-end, so it is converted as money before the
    // comparison. Payments are posted negative: -(100 + 60 + 25) = -185, while the cheque below
    // carries 185.
    EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(0)).toLongLong()),
              Currency::fromInt(-185));
    finance::DadosCheque c;
    c.valor = Currency::fromInt(185);
    c.nominal = QStringLiteral("Imobiliária");
    c.cidade = QStringLiteral("Lapa");
    c.data = QDate::currentDate();
    c.descricaoOperacao = QStringLiteral("Banco do Brasil");
    EXPECT_EQ(this->impresso(), *finance::ChequeTexto(c));
}

TYPED_TEST(JanelasCheque, CancelarNaoDeixaBuracoEEdicaoOuDireitoImpedem)
{
    auto w = this->abrir();
    w->ExecutarDialogo = [](QDialog& d) {
        dynamic_cast<TFConfOperacaoCAP&>(d).BBCancelar->click();
        return d.result();
    };
    this->clicar(*w, "SBBaixa");
    // Proposing 000011 does not use it up: after a cancel the counter is still 10, so the next
    // payment gets the same number.
    EXPECT_EQ(this->contador(), 10);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0);

    // A row being typed stops the payment.
    this->clicar(*w, "BIncluir");
    this->clicar(*w, "SBBaixa");
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("Título não salvo, favor gravar registro antes da baixa.")));
    // Drops the row being typed, so the refusal tested next can come just from the missing right.
    this->clicar(*w, "BCancelar");

    // Without the right nothing opens.
    this->semDireito = {direitos::Coluna(Direito::BaixaPrevisoes)};
    // Set by the dialog script alone, so it stays false if the window refuses before opening the
    // dialog.
    bool abriu = false;
    w->ExecutarDialogo = [&](QDialog&) { abriu = true; return 0; };
    this->respostas.limpar();
    this->clicar(*w, "SBBaixa");
    EXPECT_FALSE(abriu);
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("Desculpe, você não tem permissão")));
}

TYPED_TEST(JanelasCheque, BotaoDoChequeComPreDatadoDoPerfil67)
{
    // The profile is set before the window is created, and in this case the button opens
    // TFConfOperacaoCAP2 instead of the dialog used above.
    perfil::Marcar(67);
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET Cheque = 41"));
    auto w = this->abrir();
    // The pre-dated number is typed over the proposal; the dialog's cheque follows.
    this->respostas.responder(ui::Botao::OK, QStringLiteral("000050"));
    w->ExecutarDialogo = [](QDialog& d) {
        auto& dlg = dynamic_cast<TFConfOperacaoCAP2&>(d);
        dlg.CBOperacao->setCurrentIndex(dlg.CBOperacao->findText(QStringLiteral("Banco do Brasil")));
        EXPECT_EQ(dlg.EDocumento->text(), u"000011");
        dlg.BBOK->click();
        return d.result();
    };
    this->clicar(*w, "SBCheque");
    // The company has a counter of its own, which takes the typed number: 41 becomes 50, not 42.
    // The counter of the operation moves apart from it, from 10 to 11.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT Cheque FROM Cad_Empresa")), 50);
    EXPECT_EQ(this->contador(), 11);
    // The list was not selected as a whole, so one title alone is paid and carries the number; its
    // value is the 100,00 looked for in the port file.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Cheque = '000050'")), 1);
    // Two cheques went to the port, one after the other.
    EXPECT_EQ(this->respostas.textos().count(QStringLiteral("Posicione o cheque na impressora.")), 2);
    EXPECT_TRUE(this->impresso().contains("##100,00##"));
    EXPECT_EQ(this->impressos, QStringList{QStringLiteral("1x Cópia de cheque")});
}

// The cash-book cheque names the bank of the row it pays (a Bradesco form
// feeds one line more), whatever account an earlier dialog of the program
// was answered with.
TYPED_TEST(JanelasCheque, ChequeDoCaixaUsaABancoDaLinha)
{
    perfil::Marcar(75);
    this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "03"}, {"Descricao", "Bradesco"}});
    struct Caso {
        const char* operacao;
        const char* descricao;
    };
    // Bradesco runs first, so an account remembered from that pass would show as a wrong cheque in
    // the second.
    for (const Caso& c : {Caso{"03", "Bradesco"}, Caso{"02", "Banco do Brasil"}}) {
        SCOPED_TRACE(c.descricao);
        // Removes the cheque of the pass before, so the comparison sees what this pass printed.
        QFile::remove(this->porta());
        const qint64 chave = this->lancar(QString(), QStringLiteral("Peças"), "-80");
        // lancar posts to operation 01, so the account is changed in the table, and before the
        // window opens and reads the row.
        this->exec(QStringLiteral("UPDATE Caixa SET Operacao = ? WHERE Chave = ?"), {QString::fromLatin1(c.operacao), chave});
        auto w = std::make_unique<TFLan_Caixa>(this->d);
        ASSERT_TRUE(w->TCaixa.Locate(QStringLiteral("Chave"), chave));
        this->respostas.responder(ui::Botao::OK, QStringLiteral("Oficina"));
        this->clicar(*w, "SBCheque");
        finance::DadosCheque d;
        d.forma = *finance::FormaChequeCaixa(1, false);
        // The cash row holds -80; the cheque shows the amount without its sign.
        d.valor = Currency::fromInt(80);
        d.nominal = QStringLiteral("Oficina");
        d.cidade = QStringLiteral("Lapa");
        d.data = QDate::currentDate();
        // Asks for the first line feed, which depends on the bank named in descricaoOperacao; that
        // is how a wrong bank changes the bytes.
        d.avancoInicial = true;
        d.descricaoOperacao = QString::fromUtf8(c.descricao);
        EXPECT_EQ(this->impresso(), *finance::ChequeTexto(d));
    }
}

TYPED_TEST(JanelasCheque, CaixaImprimeChequeECopia)
{
    const qint64 a = this->lancar(QStringLiteral(""), QStringLiteral("Peças"), "-1234.56");
    auto w = std::make_unique<TFLan_Caixa>(this->d);
    QStringList copias;
    w->ImprimirSemPrevia = [&](report::Report& r, const QString&, int n) {
        r.prepare();
        // Keeps the whole text of the report, lines joined by a slash, so the value and payee can
        // be looked for in it.
        copias << QStringLiteral("%1x %2").arg(n).arg(r.textLines().join(u'/'));
        return true;
    };
    w->resize(1200, 700);
    ASSERT_TRUE(w->TCaixa.Locate(QStringLiteral("Chave"), a));
    this->respostas.responder(ui::Botao::OK, QStringLiteral("Auto Peças"));
    this->clicar(*w, "SBCheque");
    const QByteArray b = this->impresso();
    EXPECT_TRUE(b.contains("##1.234,56##")) << b.toStdString();
    // The port gets the payee without its accent: Peças is printed as Pecas, and the line ends in
    // CR LF.
    EXPECT_TRUE(b.contains(" Auto Pecas\r\n")) << b.toStdString();

    // The page layout prints only from the forecasts.
    (*this->m_instalacao)->TipoCheque = 3;
    this->m_instalacao->Aplicar();
    // The earlier cheque is deleted first, so a missing file afterwards proves that the refusal
    // printed nothing.
    QFile::remove(this->porta());
    this->respostas.responder(ui::Botao::OK, QString());
    this->clicar(*w, "SBCheque");
    EXPECT_TRUE(this->respostas.contem(finance::ChequePaginaSoPrevisoes));
    EXPECT_FALSE(QFile::exists(this->porta()));

    this->respostas.responder(ui::Botao::OK, QStringLiteral("Auto Peças"));
    // The copy is a report, not text for the port, so it still prints with the layout that refused
    // the cheque.
    this->clicar(*w, "SBCopia");
    ASSERT_EQ(copias.size(), 1);
    EXPECT_TRUE(copias[0].contains(QStringLiteral("1.234,56"))) << copias[0].toStdString();
    EXPECT_TRUE(copias[0].contains(QStringLiteral("Auto Peças"))) << copias[0].toStdString();
}

TYPED_TEST(JanelasCheque, DialogoDaBaixaRecusaValorInvalidoEMostraOQueMarca)
{
    TFConfOperacaoCAP dlg(this->d);
    // The dialog has to be shown, since isVisible is false for a child of a hidden window whatever
    // its own state.
    dlg.show();
    EXPECT_EQ(dlg.EDocumento->text(), u"000011");   // Banco do Brasil comes first and keeps a counter
    EXPECT_FALSE(dlg.ENominal->isVisible());
    dlg.CBCheque->setChecked(true);
    EXPECT_TRUE(dlg.ENominal->isVisible());
    EXPECT_FALSE(dlg.MHistorico->isVisible());
    dlg.CBOperacao->setCurrentIndex(dlg.CBOperacao->findData(QStringLiteral("01")));
    EXPECT_EQ(dlg.EDocumento->text(), u"000011") << "an account without a counter keeps the typed document";
    dlg.EValor->setText(QStringLiteral("R$ ,"));
    // The text has no digit, so OK is refused with a message and Resultado stays empty; after
    // DefinirValor the same click is accepted.
    dlg.BBOK->click();
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("'R$ ,' não é um valor válido para Valor.")));
    EXPECT_FALSE(dlg.Resultado());
    dlg.DefinirValor(Currency::fromInt(1234));
    dlg.BBOK->click();
    ASSERT_TRUE(dlg.Resultado());
    EXPECT_EQ(dlg.Resultado()->operacao, u"01");
    EXPECT_EQ(dlg.Resultado()->valor, Currency::fromInt(1234));
    EXPECT_EQ(this->contador(), 10) << "the dialog writes no number";
}
