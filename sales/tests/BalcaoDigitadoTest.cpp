// The counter sale and the revenue closing typed as a clerk types them, on
// every back-end: the client named by the start of its name and Enter on to
// the seller, the first due date typed as digits, the receipt with its
// client line, two sales in a row; then the day's takings posted, the only
// sale cancelled and the takings posted again.
#include "BancoVendas.h"

#include "core/AjustesInstalacao.h"
#include "core/Comandos.h"
#include "core/Login.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/UCancelarPDV.h"
#include "sales/UFaturamento.h"
#include "sales/UVendAuto.h"
#include "sales/UVendAuto4.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using janelateste::tecla;

template <class B>
class BalcaoDigitado : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        ins("Cad_Empresa", {{"RazaoSocial", "COMERCIAL TESTE LTDA"}, {"Endereco", "RUA DAS FLORES, 10"},
                            {"Bairro", "CENTRO"}, {"Cidade", "SÃO PAULO"}, {"UF", "SP"}, {"Mensagem", "Volte sempre"}});
        ins("Cad_Produtos", {{"Produto", "0001"}, {"Descricao", "PARAFUSO"}, {"Preco_Tabela", 20.0}, {"Grosso", 15.0},
                             {"Custo", 8.0}, {"Servico", "F"}});
        ins("Cad_Vendedor", {{"Vendedor", "00012"}, {"Nome", "JOAO BALCAO"}, {"Comissao", 5.0}});
        // Names that begin alike: the first in name order that begins with
        // what is typed is the client.
        ins("Cad_Clientes", {{"Cliente", "00020"}, {"Nome", "Comercial Alfa Ltda"}, {"CCorrente", "F"}});
        ins("Cad_Clientes", {{"Cliente", "00021"}, {"Nome", "Comercial Alfama"}, {"CCorrente", "F"}});
        ins("Cad_Clientes", {{"Cliente", "00022"}, {"Nome", "Comércio Beta Ltda"}, {"CCorrente", "F"}});
        ins("Cad_Clientes", {{"Cliente", "00023"}, {"Nome", "Zeta Interna"}, {"CCorrente", "T"}});
        ins("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "CARTAO CREDITO"}, {"Taxa01", 0.0}});
        this->modulo();
        TFVendaAuto::MostrarRecFaturado = [](db::Database&, const QList<qint64>&, double) {};
        TFVendaAuto::MostrarRecFaturado4 = [](db::Database&, const QList<qint64>&, double) {};
        instalacao = std::make_unique<config::InstalacaoTemporaria>();
        (*instalacao)->ImpressoraDOS = pasta.filePath(QStringLiteral("impressora.txt"));
        instalacao->Aplicar();
    }
    void TearDown() override
    {
        w.reset();
        instalacao.reset();
        NosBancos<B>::TearDown();
    }

    QWidget* foco() const { return QApplication::focusWidget(); }
    QString nomeFoco() const { return foco() ? foco()->objectName() : QString(); }
    // Where a key goes: the suggestions open under a name take the keys
    // while they are shown, as on a screen.
    QWidget* teclado() const
    {
        return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : foco();
    }
    // Keys typed into whatever has the focus, and Enter; the event loop runs
    // between the keys, as it does while a person types.
    void digitar(const QString& texto, bool enter = true)
    {
        for (QChar c : texto) {
            tecla(teclado(), 0, Qt::NoModifier, QString(c));
            QApplication::processEvents();
        }
        if (enter) this->enter();
    }
    void enter()
    {
        tecla(teclado(), Qt::Key_Return);
        QApplication::processEvents();
    }
    QString impresso() const
    {
        QFile f(config::Instalacao().ImpressoraDOS);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QList<QDate> vencimentos(const QString& chave)
    {
        QList<QDate> r;
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT Vencimento FROM CAReceber WHERE Chave = ? ORDER BY Vencimento"), {chave});
        while (st->next()) r << db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, st->value(0)).toDateTime().date();
        return r;
    }
    // What a person sees, window manager and all, when the run is asked for
    // pictures on a real display.
    void foto(QWidget& janela, const char* nome)
    {
        const QString destino = qEnvironmentVariable("PRADOMERIS_CAPTURA");
        if (destino.isEmpty()) return;
        QDir().mkpath(destino);
        // Below the screen's top edge, so that the frame shows.
        if (janela.geometry().top() < 40) janela.move(janela.x() + 20, 40);
        QTest::qWait(400);
        QPixmap p = QGuiApplication::platformName() == u"xcb" ? janela.screen()->grabWindow(0) : janela.grab();
        p.save(QDir(destino).filePath(QString::fromLatin1(nome) + QStringLiteral(".png")));
    }

    // The seller, one line of `qtd` screws, payment entry with (F12) or
    // without (F11) the receipt; the focus stays on the discount.
    void linhaEPagamento(const char* qtd, bool comCupom)
    {
        ASSERT_EQ(nomeFoco(), u"EVendedor");
        digitar(QStringLiteral("00012"));
        ASSERT_EQ(nomeFoco(), u"AEQuantidade");
        static_cast<QLineEdit*>(foco())->selectAll();
        digitar(QString::fromLatin1(qtd));
        ASSERT_EQ(nomeFoco(), u"EProduto");
        digitar(QStringLiteral("0001"));
        tecla(foco(), comCupom ? Qt::Key_F12 : Qt::Key_F11);
        ASSERT_EQ(nomeFoco(), u"EDesconto1");
        for (const char* campo : {"EDesconto1", "EDesconto2", "EDinheiro", "ECheque"}) {
            ASSERT_EQ(nomeFoco(), QLatin1String(campo));
            enter();
        }
        ASSERT_EQ(nomeFoco(), u"EFaturador");
    }

    std::unique_ptr<TFVendaAuto> w;
    RespostasRoteirizadas respostas;
    QTemporaryDir pasta;
    std::unique_ptr<config::InstalacaoTemporaria> instalacao;
};
TYPED_TEST_SUITE(BalcaoDigitado, Bancos);

// The receipt's lines, as the 54-column layout lays them out; the date and
// the time are compared by their form.
QStringList CupomEsperado(const QString& chave, const QString& cliente, const QString& qtd, const QString& total)
{
    const QString cr = QStringLiteral("\r");
    QStringList l{QStringLiteral("\x1b\x0f"), QStringLiteral("Cupom n. ") + chave, cr, QStringLiteral("COMERCIAL TESTE LTDA"),
                  QStringLiteral("RUA DAS FLORES, 10"), QStringLiteral("CENTRO - SAO PAULO"), cr,
                  QStringLiteral("Vendedor - JOAO BALCAO"), cr};
    if (!cliente.isEmpty()) l << QStringLiteral("Cliente - ") + cliente;
    l << QStringLiteral("\x12") << QStringLiteral("     Descricao das mercadorias") << QStringLiteral("\x1b\x0f")
      << QStringLiteral("Descricao                      Qtd      Unit     Total")
      << QStringLiteral("PARAFUSO                    ") + qtd + QStringLiteral("  R$ 20,00") + total.rightJustified(10)
      << QStringLiteral("----------").rightJustified(54) << QStringLiteral("Subtotal") + total.rightJustified(46)
      << QStringLiteral("Total") + total.rightJustified(49) << cr << QStringLiteral("Cartoes") + total.rightJustified(47)
      << cr << QStringLiteral("DATA") << QStringLiteral("HORA") << cr << QStringLiteral("Volte sempre");
    for (int i = 0; i < 15; ++i) l << cr;
    l << QStringLiteral("\x12") << QString();
    return l;
}

QStringList LinhasDoCupom(const QString& texto)
{
    QStringList l = texto.split(QStringLiteral("\r\n"));
    static const QRegularExpression data(QStringLiteral("^ {44}\\d\\d/\\d\\d/\\d{4}$"));
    static const QRegularExpression hora(QStringLiteral("^ {46}\\d\\d:\\d\\d:\\d\\d$"));
    for (QString& x : l) {
        if (data.match(x).hasMatch()) x = QStringLiteral("DATA");
        else if (hora.match(x).hasMatch()) x = QStringLiteral("HORA");
    }
    return l;
}

// Two sales in a row. The first: "Comercial Alfa" and Enter pick "Comercial
// Alfa Ltda" and go on to the seller; the first due date typed 14012027;
// the receipt with its client line. The second: a name no client has is
// refused before anything is sold, "comércio b" finds "Comércio Beta Ltda";
// 31022027 is refused and the focus stays, 150327 is taken.
TYPED_TEST(BalcaoDigitado, ClienteDigitadoVencimentoDigitadoEComprovanteComOCliente)
{
    this->w = std::make_unique<TFVendaAuto>(this->d);
    TFVendaAuto& j = *this->w;
    ASSERT_TRUE(janelateste::Abrir(j));
    j.ECliente->setFocus();
    this->digitar(QStringLiteral("Comercial Alfa"));
    EXPECT_EQ(this->nomeFoco(), u"EVendedor") << "Enter in the client name moves on to the seller";
    EXPECT_FALSE(j.ECliente->completer()->popup()->isVisible()) << "the suggestions close with the name";
    EXPECT_EQ(j.ECliente->currentText(), u"Comercial Alfa Ltda");
    EXPECT_EQ(j.Venda.Cliente.codigo, u"00020");
    ASSERT_NO_FATAL_FAILURE(this->linhaEPagamento("2", true));
    EXPECT_EQ(j.ECliente->currentText(), u"Comercial Alfa Ltda") << "the seller's code is not typed into the name";
    const QString chave1 = j.Venda.ChaveVenda;
    this->digitar(QStringLiteral("01"));
    EXPECT_EQ(this->nomeFoco(), u"EFaturadorValor");
    this->digitar(QStringLiteral("40"));
    EXPECT_EQ(this->nomeFoco(), u"EVencimento");
    this->digitar(QStringLiteral("14012027"));
    EXPECT_EQ(this->nomeFoco(), u"EParcelas");
    this->foto(j, "balcao-1-vencimento");
    this->digitar(QStringLiteral("2"));
    EXPECT_EQ(this->nomeFoco(), u"EFaturador");
    EXPECT_EQ(this->vencimentos(chave1), (QList<QDate>{QDate(2027, 1, 14), QDate(2027, 2, 13)}));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Cliente = '00020'"), {chave1}), 2);
    this->enter();   // empty code: the closing
    EXPECT_FALSE(j.Venda.CupomAberto);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cliente FROM Estoque WHERE Chave1 = ?"), {chave1}).toString(), u"00020");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM Estoque WHERE Chave1 = ?"), {chave1}).toString(),
              u"Comercial Alfa Ltda");
    EXPECT_EQ(LinhasDoCupom(this->impresso()),
              CupomEsperado(chave1, QStringLiteral("Comercial Alfa Ltda"), QStringLiteral("  2,00"), QStringLiteral("R$ 40,00")));
    EXPECT_TRUE(j.ECliente->currentText().isEmpty());
    EXPECT_EQ(this->nomeFoco(), u"EVendedor");

    // The second sale.
    QFile::remove(config::Instalacao().ImpressoraDOS);
    j.ECliente->setFocus();
    this->respostas.limpar();
    this->digitar(QStringLiteral("Zeta"));   // an internal account is no counter client
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Cliente não cadastrado"));
    EXPECT_EQ(this->nomeFoco(), u"ECliente");
    EXPECT_TRUE(j.Venda.Cliente.codigo.isEmpty());
    j.ECliente->lineEdit()->selectAll();
    this->digitar(QStringLiteral("comércio b"));
    EXPECT_EQ(this->nomeFoco(), u"EVendedor");
    EXPECT_EQ(j.ECliente->currentText(), u"Comércio Beta Ltda");
    ASSERT_NO_FATAL_FAILURE(this->linhaEPagamento("1", true));
    const QString chave2 = j.Venda.ChaveVenda;
    EXPECT_NE(chave2, chave1);
    this->digitar(QStringLiteral("01"));
    this->digitar(QStringLiteral("20"));
    ASSERT_EQ(this->nomeFoco(), u"EVencimento");
    this->respostas.limpar();
    this->digitar(QStringLiteral("31022027"));
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("\"31/02/2027\" não é uma data válida."));
    QApplication::processEvents();
    EXPECT_EQ(this->nomeFoco(), u"EVencimento") << "the focus stays with the message";
    tecla(this->foco(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(this->nomeFoco(), u"EVencimento") << "Tab does not take it on either";
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ?"), {chave2}), 0);
    tecla(this->foco(), Qt::Key_Escape);
    this->digitar(QStringLiteral("150327"));
    EXPECT_EQ(this->nomeFoco(), u"EParcelas");
    this->digitar(QStringLiteral("1"));
    EXPECT_EQ(this->vencimentos(chave2), QList<QDate>{QDate(2027, 3, 15)});
    EXPECT_EQ(j.EVencimento->date(), QDate::currentDate()) << "the next receipt type starts from today again";
    this->enter();
    EXPECT_FALSE(j.Venda.CupomAberto);
    EXPECT_EQ(LinhasDoCupom(this->impresso()),
              CupomEsperado(chave2, QStringLiteral("Comercio Beta Ltda"), QStringLiteral("  1,00"), QStringLiteral("R$ 20,00")));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Cliente = '00022'"), {chave2}), 1);
}

// A name typed and not left: the closing and the pending sale ask for it
// first, and nothing is closed under another client.
TYPED_TEST(BalcaoDigitado, NomeSemClienteEDitoAntesDeEncerrar)
{
    this->w = std::make_unique<TFVendaAuto>(this->d);
    TFVendaAuto& j = *this->w;
    ASSERT_TRUE(janelateste::Abrir(j));
    j.EVendedor->setFocus();
    ASSERT_NO_FATAL_FAILURE(this->linhaEPagamento("1", false));
    j.ECliente->setFocus();
    this->digitar(QStringLiteral("Ninguem"), false);
    this->respostas.limpar();
    tecla(this->teclado(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(this->respostas.textos(), QStringList{"Cliente não cadastrado"});
    EXPECT_EQ(this->nomeFoco(), u"ECliente") << "the name is not left for another field";
    this->respostas.limpar();
    tecla(this->teclado(), Qt::Key_F10);
    EXPECT_EQ(this->respostas.textos(), QStringList{"Cliente não cadastrado"});
    EXPECT_TRUE(j.Venda.CupomAberto);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0);
    j.ECliente->lineEdit()->selectAll();
    this->digitar(QStringLiteral("Comercial Alfam"), false);
    this->respostas.responder(ui::Botao::Nao);   // no receipt
    tecla(this->teclado(), Qt::Key_F10);
    EXPECT_FALSE(j.Venda.CupomAberto);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CCorrente FROM Caixa WHERE Valor < 0")).toString(), u"00021");
}

// Type 7 shares the client box: Enter moves on to the seller, the name is
// the client's, the seller's code stays in its own field.
TYPED_TEST(BalcaoDigitado, Tipo7EnterNoClienteVaiAoVendedor)
{
    this->w = std::make_unique<TFVendaAuto4>(this->d);
    TFVendaAuto& j = *this->w;
    ASSERT_TRUE(janelateste::Abrir(j));
    j.ECliente->setFocus();
    this->digitar(QStringLiteral("COMERCIAL ALFA"));
    EXPECT_EQ(this->nomeFoco(), u"EVendedor");
    this->digitar(QStringLiteral("00012"));
    EXPECT_EQ(this->nomeFoco(), u"EComissao");
    EXPECT_EQ(j.ECliente->currentText(), u"Comercial Alfa Ltda");
    EXPECT_EQ(j.ENomeVendedor->text(), u"JOAO BALCAO");
    this->enter();
    ASSERT_EQ(this->nomeFoco(), u"AEQuantidade");
    this->enter();
    this->digitar(QStringLiteral("0001"));
    const QString chave = j.Venda.ChaveVenda;
    tecla(this->foco(), Qt::Key_F11);
    for (int i = 0; i < 4; ++i) this->enter();
    ASSERT_EQ(this->nomeFoco(), u"EFaturador");
    this->digitar(QStringLiteral("01"));
    this->digitar(QStringLiteral("20"));
    this->digitar(QStringLiteral("01/02/27"));
    this->digitar(QStringLiteral("1"));
    EXPECT_EQ(this->vencimentos(chave), QList<QDate>{QDate(2027, 2, 1)});
    this->foto(j, "balcao-7");
    this->enter();
    EXPECT_FALSE(j.Venda.CupomAberto);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cliente FROM Estoque WHERE Chave1 = ?"), {chave}).toString(), u"00020");
}

// The day's takings posted, the only sale cancelled, the takings posted
// again: no "FAT" row of the day stays, for everybody and for one user.
TYPED_TEST(BalcaoDigitado, FechamentoLancadoVendaCanceladaELancadoDeNovo)
{
    struct DialogoOperacao : QDialog {
        int exec() override { return QDialog::Accepted; }
    };
    comandos::RegistrarJanela(QStringLiteral("TFConfOperacao2"), [] { return static_cast<QWidget*>(new DialogoOperacao); });
    login::DeclararTabelas();
    db::ensure(this->d, {db::Schema::find(QStringLiteral("Splash"))});
    this->inserir(QStringLiteral("Splash"), {{"Nome", "MARIA"}});
    for (const char* usuario : {"Todos", "MARIA"}) {
        SCOPED_TRACE(usuario);
        // A sale of 40,00 in money.
        this->w = std::make_unique<TFVendaAuto>(this->d);
        TFVendaAuto& j = *this->w;
        ASSERT_TRUE(janelateste::Abrir(j));
        j.EVendedor->setFocus();
        ASSERT_NO_FATAL_FAILURE(this->linhaEPagamento("2", false));
        const QString chave = j.Venda.ChaveVenda;
        j.EDinheiro->setFocus();
        j.EDinheiro->selectAll();
        this->digitar(QStringLiteral("40"));
        j.EFaturador->setFocus();
        this->enter();
        ASSERT_FALSE(j.Venda.CupomAberto);
        this->w.reset();

        TFFaturamento f(this->d);
        ASSERT_TRUE(janelateste::Abrir(f));
        f.CBUsuario->setCurrentIndex(f.CBUsuario->findText(QString::fromLatin1(usuario)));
        ASSERT_EQ(f.CBUsuario->currentText(), QString::fromLatin1(usuario));
        f.SBExecutarProcessoClick();
        EXPECT_EQ(f.EDinheiro->text(), u"R$ 40,00");
        f.SpeedButton4Click();
        EXPECT_EQ(this->respostas.ultimo(), sales::msgfaturamento::Sucesso);
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'FAT'")), 1);

        TFCancelarPDV cancelar(this->d);
        ASSERT_TRUE(janelateste::Abrir(cancelar));
        cancelar.EChave->setFocus();
        janelateste::digitar(cancelar.EChave, chave);
        tecla(cancelar.EChave, Qt::Key_Return);
        cancelar.BitBtn1Click();
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Cancelado FROM Faturamento WHERE Chave = ?"), {chave}).toString(), u"T");
        cancelar.reject();

        f.SBExecutarProcessoClick();
        EXPECT_EQ(f.EDinheiro->text(), u"R$ 0,00");
        this->foto(f, usuario == QLatin1String("Todos") ? "faturamento-todos" : "faturamento-usuario");
        f.SpeedButton4Click();
        EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Não há faturamento para incluir no caixa"));
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'FAT'")), 0)
            << "the cancelled sale's takings left the cash book";
    }
    comandos::Remover(QStringLiteral("TFConfOperacao2"));
}


// The counter's money boxes read what the cashier types as every box of the
// system reads a number: the comma is the decimal sign, more places than the
// cents are refused (never read as thousands), "nan", "inf", letters, a
// sign and an amount past what an amount holds are refused (the largest a
// money type holds used to end the program); each refusal says so once,
// naming the text and the box, and keeps the typing and the focus in the
// box. Then a discount of "1,50" on a sale of 40,00 is 1,50: the
// sale closes at 38,50 in money and its line is repriced to match.
TYPED_TEST(BalcaoDigitado, ValoresDoPagamentoLidosComoEmTodaCaixa)
{
    this->exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 10"));
    this->w = std::make_unique<TFVendaAuto>(this->d);
    TFVendaAuto& j = *this->w;
    ASSERT_TRUE(janelateste::Abrir(j));
    j.EVendedor->setFocus();
    ASSERT_NO_FATAL_FAILURE(this->linhaEPagamento("2", false));
    const QString chave = j.Venda.ChaveVenda;
    ASSERT_EQ(j.Venda.TotalCupom, Currency::fromInt(40));
    const QStringList recusados{"1,500", "0,005", "12,345", "nan", "inf", "abc", "5,5a", "-3,00", "1,2,3", "-3",
                                "922337203685478", "999999999999999", "999999999999999,99", "-999999999999999",
                                "100000000000"};
    const QHash<QLineEdit*, QString> rotulos{{j.EDesconto2, QStringLiteral("Desconto $")},
                                             {j.EDinheiro, QStringLiteral("Dinheiro")},
                                             {j.ECheque, QStringLiteral("Cheque")},
                                             {j.EFaturadorValor, QStringLiteral("Valor do recebim.")}};
    for (QLineEdit* campo : {j.EDesconto2, j.EDinheiro, j.ECheque, j.EFaturadorValor}) {
        if (campo == j.EFaturadorValor) {
            // The receipt type's value, once a type is named.
            j.EFaturador->setFocus();
            this->digitar(QStringLiteral("01"));
            ASSERT_EQ(this->nomeFoco(), u"EFaturadorValor");
        }
        for (const QString& texto : recusados) {
            SCOPED_TRACE((campo->objectName() + u' ' + texto).toStdString());
            campo->setFocus();
            QApplication::processEvents();
            campo->selectAll();
            this->digitar(texto, false);
            this->respostas.limpar();
            this->enter();
            QApplication::processEvents();
            EXPECT_EQ(this->respostas.textos(), QStringList{formato::MensagemValorInvalido(texto, rotulos.value(campo))});
            EXPECT_EQ(this->nomeFoco(), campo->objectName()) << "the focus stays with the typing";
            EXPECT_EQ(campo->text(), texto) << "the typing stays for the cashier to correct";
            EXPECT_EQ(j.Venda.TotalCupom, Currency::fromInt(40));
            EXPECT_TRUE(j.Venda.TotalPago.isZero());
        }
        campo->selectAll();
        if (campo == j.EFaturadorValor) tecla(campo, Qt::Key_Delete);
        else this->digitar(QStringLiteral("0"), false);
    }
    j.EFaturador->clear();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ?"), {chave}), 0);
    // The percentage of discount: no sign, and three whole digits at most,
    // so what it takes off stays an amount.
    for (const QString& texto : {QStringLiteral("-3"), QStringLiteral("1000"), QStringLiteral("999999999999999"),
                                 QStringLiteral("9999999999999999999"), QStringLiteral("nan")}) {
        SCOPED_TRACE(texto.toStdString());
        j.EDesconto1->setFocus();
        QApplication::processEvents();
        j.EDesconto1->selectAll();
        this->digitar(texto, false);
        this->respostas.limpar();
        this->enter();
        QApplication::processEvents();
        EXPECT_EQ(this->respostas.textos(), QStringList{formato::MensagemValorInvalido(texto, QStringLiteral("Desconto %"))});
        EXPECT_EQ(this->nomeFoco(), u"EDesconto1");
        EXPECT_EQ(j.EDesconto1->text(), texto);
        EXPECT_EQ(j.Venda.TotalCupom, Currency::fromInt(40));
        if (texto == u"999999999999999") janelateste::Foto(j, QStringLiteral("31-TFVendaAuto-desconto-recusado"));
    }
    j.EDesconto1->selectAll();
    this->digitar(QStringLiteral("0"), false);

    j.EDesconto2->setFocus();
    QApplication::processEvents();
    j.EDesconto2->selectAll();
    this->respostas.limpar();
    this->digitar(QStringLiteral("1,50"));
    QApplication::processEvents();
    EXPECT_EQ(this->nomeFoco(), u"EDinheiro");
    EXPECT_EQ(j.Venda.TotalCupom, Currency::fromCents(3850));
    j.EDinheiro->selectAll();
    this->digitar(QStringLiteral("38,50"));
    QApplication::processEvents();
    EXPECT_EQ(j.Venda.TotalPago, Currency::fromCents(3850));
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        (QGuiApplication::platformName() == u"xcb" ? j.screen()->grabWindow(0) : j.grab())
            .save(pasta + QStringLiteral("/balcao-pagamento.png"));
    j.EFaturador->setFocus();
    this->enter();
    ASSERT_FALSE(j.Venda.CupomAberto);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ?"), {chave}).toDouble(), 19.25);
}

}
