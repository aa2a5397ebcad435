// A clerk's day at the counter, on the whole program and on both back-ends:
// the windows opened from the menu as the clerk opens them, driven by keys,
// Tab and Enter, buttons and the boxes they show, and checked the way the
// clerk checks the day's work. A screenshot of every window visited goes
// into the folder named by PRADOMERIS_TELAS (run under Xvfb with
// `xvfb-run -s "-screen 0 1366x768x24"` or offscreen).
#include "AplicacaoTeste.h"

#include "core/Municipios.h"
#include "finance/UCaixa.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/UMDFeVendas.h"
#include "platform/testsupport/Janelas.h"
#include "bankcollection/UConfOperacao3.h"
#include "core/Rotinas.h"
#include "bankcollection/ContaCobranca.h"
#include "bankcollection/Boleto.h"
#include "receivables/UConfOperacao.h"
#include "receivables/UConfOperacao2.h"
#include "registrations/UCadastros.h"
#include "sales/UVendas2.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/testsupport/Varredura.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using aplicacaoteste::Aplicacao;

// The collection account the clerk opens for the day.
const QString ContaItau = QStringLiteral("02");

// The clerk's answers: every box with its default (or the next answer
// queued), and the printer asked for when none is configured: a PDF file in
// `pastaPdf`, one per print, named by the order of the prints.
class Balconista : public RespostasRoteirizadas {
public:
    explicit Balconista(QString pasta) : pastaPdf(std::move(pasta)) { QDir().mkpath(pastaPdf); }
    using RespostasRoteirizadas::responder;
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        if (p.tipo != ui::Pergunta::Tipo::Plataforma || p.titulo != u"Imprimir")
            return RespostasRoteirizadas::responder(p);
        ui::Resposta r;
        r.texto = QDir(pastaPdf).filePath(QStringLiteral("%1.pdf").arg(++impressos, 2, 10, QChar(u'0')));
        pdfs << r.texto;
        return r;
    }
    QString pastaPdf;
    QStringList pdfs;
    int impressos = 0;
};

template <class B>
class DiaDoBalcao : public Aplicacao<B> {
protected:
    QByteArray iniExtra() override
    {
        const QByteArray fiscal = this->tmp.filePath(QStringLiteral("fiscal")).toUtf8();
        QDir().mkpath(QString::fromUtf8(fiscal));
        // The CT-e and MDF-e go through the local stand-in of the tax
        // authority's service.
        return "CTe=Sim\r\nTipoCTe=1\r\nCaminhoNfe=" + fiscal + "\r\nBibliotecaCTe=Local\r\n";
    }
    void SetUp() override
    {
        Aplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        respostas = std::make_unique<Balconista>(this->tmp.filePath(QStringLiteral("impressos")));
        respostas->padrao(ui::Botao::Sim);
        relogio.start();
    }
    void TearDown() override
    {
        respostas.reset();
        Aplicacao<B>::TearDown();
    }
    db::Database& banco() { return DataModule1->Ravavozov; }
    QVariant valor(const QString& sql, const QVariantList& p = {})
    {
        db::sql::Statement st = db::sql::exec(banco(), sql, p);
        return st->next() ? st->value(0) : QVariant();
    }

    // Clicks a menu entry or toolbar button (by its object name); the MDI
    // window it opened or brought forward.
    QWidget* abrirMenu(const QString& entrada)
    {
        if (QAction* a = menu::Acao(*this->principal, entrada)) {
            EXPECT_TRUE(a->isEnabled()) << entrada.toStdString();
            a->trigger();
        } else if (auto* b = this->principal->template findChild<QToolButton*>(entrada)) {
            EXPECT_TRUE(b->isEnabled()) << entrada.toStdString();
            b->click();
        } else {
            ADD_FAILURE() << "sem entrada de menu " << entrada.toStdString();
            return nullptr;
        }
        QApplication::processEvents();
        QMdiSubWindow* s = this->principal->mdiArea()->activeSubWindow();
        return s ? s->widget() : nullptr;
    }
    template <class T = QWidget>
    T* controle(QWidget* janela, const char* nome)
    {
        T* c = janela ? janela->findChild<T*>(QString::fromLatin1(nome)) : nullptr;
        EXPECT_TRUE(c) << "sem controle " << nome;
        return c;
    }
    // The clerk clicks into a box, types and leaves it with Tab.
    void digitar(QWidget* caixa, const QString& texto, Qt::Key sair = Qt::Key_Tab)
    {
        if (!caixa) return;
        // A list seeks what is typed within the keyboard interval: the
        // clerk's previous list search is over.
        if (qobject_cast<QComboBox*>(caixa)) QTest::qWait(QApplication::keyboardInputInterval() + 20);
        caixa->setFocus(Qt::MouseFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(caixa)) e->selectAll();
        for (QChar c : texto) {
            if (c.unicode() < 128) QTest::keyClick(caixa, char(c.unicode()));
            else janelateste::tecla(caixa, 0, Qt::NoModifier, QString(c));   // a letter with its accent
        }
        QTest::keyClick(caixa, sair);
        QApplication::processEvents();
    }
    // Each box of the window, by its name, typed in turn.
    void preencher(QWidget* janela, std::initializer_list<std::pair<const char*, const char*>> caixas)
    {
        for (const auto& [nome, texto] : caixas) digitar(controle(janela, nome), QString::fromUtf8(texto));
    }
    void clicar(QAbstractButton* b)
    {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
        QApplication::processEvents();
    }
    // The main window with its MDI children, as the clerk sees it.
    void foto(const QString& nome)
    {
        QApplication::processEvents();
        this->fotografar(this->principal.get(), nome);
    }
    // While `acao` runs, each modal window that opens is photographed and
    // handed to `responder` (which fills it and presses its buttons).
    void comDialogos(const std::function<void()>& acao, const std::function<void(QWidget*)>& responder)
    {
        QSet<QWidget*> vistos;
        QTimer vigia;
        vigia.setInterval(30);
        bool ocupado = false;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (ocupado || !modal || vistos.contains(modal) || !modal->isVisible()) return;
            ocupado = true;
            vistos.insert(modal);
            (void)QTest::qWaitForWindowExposed(modal, 1000);
            QApplication::processEvents();
            this->fotografar(modal, QString::fromLatin1(modal->metaObject()->className()));
            responder(modal);
            ocupado = false;
        });
        vigia.start();
        acao();
        vigia.stop();
    }
    // Runs `acao`; the account dialog it opens gets the Itaú account typed
    // into its list and OK; any other dialog goes to `outros`.
    void naContaItau(const std::function<void()>& acao, const QString& para,
                     const std::function<void(QWidget*)>& outros = {})
    {
        comDialogos(acao, [&](QWidget* modal) {
            if (auto* d = qobject_cast<TFConfOperacao2*>(modal)) {
                // The list names the accounts by their banks.
                digitar(d->CBOperacao, QStringLiteral("Banco Ita"));
                this->fotografar(d, QStringLiteral("TFConfOperacao2-") + para);
                clicar(d->BOK());
            } else if (outros) {
                outros(modal);
            }
        });
    }
    void fecharJanelas()
    {
        for (QMdiSubWindow* s : this->principal->mdiArea()->subWindowList()) {
            const QPointer<QMdiSubWindow> p(s);
            s->close();
            QApplication::processEvents();
            if (p) delete p.data();
        }
        QApplication::processEvents();
    }
    std::string textos() const { return respostas->textos().join(QStringLiteral(" | ")).toStdString(); }

public:
    // -- The day's steps --------------------------------------------------

    // The company's registers, its city picked from the state's list.
    void empresa()
    {
        if (!valor(QStringLiteral("SELECT COUNT(*) FROM MunicipiosIBGE")).toInt()) core::PreencherMunicipios(banco());
        QWidget* w = abrirMenu(QStringLiteral("Empresa1"));
        ASSERT_TRUE(w);
        const QList<std::pair<const char*, QString>> campos = {
            {"ERazaoSocial", QStringLiteral("TRANSPORTES BALCÃO LTDA")},
            {"EFantasia", QStringLiteral("BALCÃO")},
            {"EEndereco", QStringLiteral("RUA DA ESTAÇÃO, 10")},
            {"EBairro", QStringLiteral("CENTRO")},
        };
        for (const auto& [nome, texto] : campos) digitar(controle(w, nome), texto);
        auto* uf = controle<QComboBox>(w, "EUF");
        ASSERT_TRUE(uf);
        digitar(uf, QStringLiteral("SP"));
        auto* cidade = controle<QComboBox>(w, "EIBGECidade");
        ASSERT_TRUE(cidade);
        ASSERT_GT(cidade->count(), 600) << "municípios de SP";
        digitar(cidade, QStringLiteral("CAMPINAS"));
        const QList<std::pair<const char*, QString>> resto = {
            {"ECEP", QStringLiteral("13010-000")},
            {"ECGC", QStringLiteral("12.345.678/0001-95")},
            {"EInscricao", QStringLiteral("244.555.666.777")},
            {"EFone", QStringLiteral("(19)3232-1010")},
            {"ECTE", QStringLiteral("41")},
            {"ERNTCR", QStringLiteral("12345678")},
        };
        for (const auto& [nome, texto] : resto) digitar(controle(w, nome), texto);
        foto(QStringLiteral("TFEmpresa"));
        fecharJanelas();
        EXPECT_EQ(valor(QStringLiteral("SELECT Cidade FROM Cad_Empresa")).toString(), QStringLiteral("Campinas")) << textos();
        EXPECT_EQ(valor(QStringLiteral("SELECT IBGECidade FROM Cad_Empresa")).toString(), QStringLiteral("3509502"));
        // "Simples" left unticked: the regime is stated, not left unset.
        EXPECT_EQ(valor(QStringLiteral("SELECT Simples FROM Cad_Empresa")).toString(), QStringLiteral("F"));
    }

    // A new client (a person, no fantasy name) on the registrations window:
    // posted first without a phone, which is refused with the rule's
    // message and keeps what was typed; then with it. The recipient of the
    // day's freight documents. A client registered before the phone was
    // required (no phone, no fantasy name) sends the goods.
    void cliente()
    {
        bancoteste::Inserir(banco(), QStringLiteral("Cad_Clientes"),
                            {{"Cliente", "00001"}, {"Nome", "INDÚSTRIA ANTIGA LTDA"}, {"Tipo", "J"},
                             {"CGC", "98.765.432/0001-10"}, {"Inscricao", "111.222.333.444"},
                             {"Endereco", "AV. PAULISTA, 1000"}, {"Bairro", "BELA VISTA"}, {"Cidade", "São Paulo"},
                             {"IBGECidade", "3550308"}, {"UF", "SP"}, {"CEP", "01310-100"}, {"CCorrente", "F"},
                             {"Bloqueio", "F"}});
        QWidget* w = abrirMenu(QStringLiteral("TBCadastro"));
        ASSERT_TRUE(w);
        auto* movimento = controle<ui::DBNavigator>(w, "DBNMovCliente2");
        auto* gravacao = controle<ui::DBNavigator>(w, "DBNavigator15");
        ASSERT_TRUE(movimento && gravacao);
        clicar(movimento->BotaoDe(ui::DBNavigator::Incluir));
        preencher(w, {{"DBEdit61", "F"}, {"DBECGC", "123.456.789-09"}, {"DBENome", "MARIA DOS SANTOS"}, {"DBEUF", "SP"},
                      {"DBEEndereco", "RUA DAS PALMEIRAS, 20"}, {"DBEBairro", "JARDIM"}, {"DBLCCidadeIBGE", "Campinas"},
                      {"DBECEP", "13020-000"}, {"DBEEMail", "maria@exemplo.com.br"}});
        foto(QStringLiteral("TFCadastros-cliente"));
        respostas->limpar();
        clicar(gravacao->BotaoDe(ui::DBNavigator::Gravar));
        EXPECT_TRUE(respostas->contem(QStringLiteral("O telefone do cliente precisa ser informado."))) << textos();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Cad_Clientes")).toInt(), 1);
        digitar(controle(w, "DBEFone"), QStringLiteral("(19) 99999-0000"));
        respostas->limpar();
        clicar(gravacao->BotaoDe(ui::DBNavigator::Gravar));
        EXPECT_TRUE(respostas->textos().isEmpty()) << textos();
        foto(QStringLiteral("TFCadastros-cliente-gravado"));
        fecharJanelas();
        db::sql::Statement st = db::sql::exec(
            banco(), QStringLiteral("SELECT Cliente, Nome, Fantasia, Cidade, IBGECidade, Inscricao FROM Cad_Clientes WHERE CGC = ?"),
            {QStringLiteral("123.456.789-09")});
        ASSERT_TRUE(st->next()) << "cliente não gravado; " << textos();
        clienteNovo = st->value(0).toString();
        EXPECT_EQ(st->value(1).toString(), QStringLiteral("MARIA DOS SANTOS"));
        EXPECT_TRUE(st->value(2).toString().isEmpty());
        EXPECT_EQ(st->value(3).toString(), QStringLiteral("Campinas"));
        EXPECT_EQ(st->value(4).toString(), QStringLiteral("3509502"));
        EXPECT_EQ(st->value(5).toString(), QStringLiteral("ISENTO"));
    }

    // Three freight documents in a row on the freight document window, each
    // typed, saved and printed: the print numbers it and issues its CT-e
    // through the local stand-in of the authority's service. The first is
    // paid in two instalments, the second in three.
    void conhecimentos()
    {
        bancoteste::Inserir(banco(), QStringLiteral("CFOP"),
                            {{"Chave", "01"}, {"CFOP", "5.353"}, {"Natureza", "PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"}});
        // The installation's cash account.
        bancoteste::Inserir(banco(), QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa"}});
        bancoteste::Inserir(banco(), QStringLiteral("Cad_Faturadores"),
                            {{"Faturador", "01"}, {"Descricao", "A PRAZO"}, {"Prazo01", 30}, {"Prazo02", 60}, {"Boleto", "T"}});
        bancoteste::Inserir(banco(), QStringLiteral("Cad_Faturadores"),
                            {{"Faturador", "03"}, {"Descricao", "30/60/90"}, {"Prazo01", 30}, {"Prazo02", 60}, {"Prazo03", 90},
                             {"Boleto", "T"}});
        QWidget* w = abrirMenu(QStringLiteral("TBVendas2"));
        ASSERT_TRUE(w);
        const std::pair<QString, QString> documentosDoDia[] = {{QStringLiteral("300,00"), QStringLiteral("01")},
                                                               {QStringLiteral("450,00"), QStringLiteral("03")},
                                                               {QStringLiteral("150,50"), QStringLiteral("01")}};
        int n = 0;
        for (const auto& [valorFrete, forma] : documentosDoDia) {
            SCOPED_TRACE(valorFrete.toStdString());
            clicar(controle<QAbstractButton>(w, "DBNMovVendas"));
            auto* porConta = controle<QComboBox>(w, "DBCBFretePorConta");
            ASSERT_TRUE(porConta);
            digitar(porConta, QStringLiteral("Destinatário"));
            digitar(controle(w, "DBECodCliente"), clienteNovo);
            digitar(controle(w, "DBECodRemetente"), QStringLiteral("00001"));
            digitar(controle(w, "DBETpRecebimento"), forma);
            digitar(controle(w, "DBLCBNatureza"), QStringLiteral("PRESTAÇÃO"));
            digitar(controle(w, "DBEOutros"), valorFrete);
            foto(QStringLiteral("TFVendas2-digitado"));
            respostas->limpar();
            clicar(controle<QAbstractButton>(w, "DBNavigator3Post"));
            EXPECT_TRUE(respostas->textos().isEmpty()) << textos();
            // The NF-e the freight carries, typed in its grid: a CT-e goes
            // out only with the documents it transports.
            auto* notas = controle<ui::GradeEdicao>(w, "DBGNotas");
            ASSERT_TRUE(notas);
            notas->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            const QString chaveNota = QStringLiteral("3523061111111100011155001") + QStringLiteral("%1").arg(++n, 9, 10, QChar(u'0'))
                                      + QStringLiteral("100000000");
            EXPECT_TRUE(notas->Digitar(0, 0, chaveNota + Modulo11(chaveNota)));
            controle(w, "DBEOutros")->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            EXPECT_TRUE(respostas->textos().isEmpty()) << textos();
            respostas->limpar();
            clicar(controle<QAbstractButton>(w, "SpeedButton4"));
            foto(QStringLiteral("TFVendas2-impresso"));
            // Authorised and its DACTE printed: nothing to tell the clerk.
            EXPECT_TRUE(respostas->textos().isEmpty()) << textos();
        }
        fecharJanelas();
        db::sql::Statement st = db::sql::exec(
            banco(), QStringLiteral("SELECT Documento, ChaveCTe, Selo, CFOP FROM Vendas ORDER BY Chave"));
        QStringList documentos;
        while (st->next()) {
            documentos << st->value(0).toString();
            chavesCTe << st->value(1).toString();
            EXPECT_EQ(st->value(1).toString().size(), 44) << st->value(0).toString().toStdString();
            EXPECT_FALSE(st->value(2).toString().isEmpty());
        }
        ASSERT_EQ(documentos.size(), 3);
        // Numbered one after the other from the company's counter.
        EXPECT_EQ(documentos.value(0).toInt(), 42);
        EXPECT_EQ(documentos.value(1).toInt(), 43);
        EXPECT_EQ(documentos.value(2).toInt(), 44);
        // The XML of each CT-e written in the fiscal folder.
        QStringList xmls;
        for (QDirIterator it(this->tmp.filePath(QStringLiteral("fiscal")), {QStringLiteral("*.xml")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            xmls << it.next();
        // The XML of each CT-e in the fiscal folder (named by the key
        // without its check digit): the company's city by name, and the
        // sender's missing phone and fantasy name left out, not empty.
        for (const QString& chave : chavesCTe) {
            const QStringList deste = xmls.filter(chave.left(43) + QStringLiteral("-cte.xml"));
            ASSERT_EQ(deste.size(), 1) << chave.toStdString() << " em " << xmls.join(u' ').toStdString();
            QFile f(deste.first());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(xml.contains(QStringLiteral("<xMunEnv>Campinas</xMunEnv>"))) << xml.toStdString();
            const QRegularExpression vazio(QStringLiteral("<(\\w+)>\\s*</\\1>|<\\w+/>"));
            EXPECT_FALSE(vazio.match(xml).hasMatch()) << vazio.match(xml).captured(0).toStdString();
        }
        // The DACTE of each, printed to the PDF the clerk chose.
        EXPECT_EQ(respostas->pdfs.size(), 3);
        for (const QString& pdf : respostas->pdfs) EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
        for (const QString& pdf : respostas->pdfs) {
            const QString texto = verPdf(pdf, QStringLiteral("DACTE"));
            EXPECT_TRUE(texto.contains(QStringLiteral("Campinas"))) << texto.toStdString();
        }
    }

    // The last CT-e cancelled from the freight document window: the clerk
    // confirms, types the reason, and is told the authority accepted it.
    void cancelamento()
    {
        QWidget* w = abrirMenu(QStringLiteral("TBVendas2"));
        ASSERT_TRUE(w);
        // The window opens on the last document, the one to cancel.
        respostas->limpar();
        respostas->responder(ui::Botao::Sim);
        respostas->responder(ui::Botao::OK, QStringLiteral("FRETE EMITIDO EM DUPLICIDADE"));
        clicar(controle<QAbstractButton>(w, "SBCancelamento"));
        foto(QStringLiteral("TFVendas2-cancelado"));
        fecharJanelas();
        EXPECT_TRUE(respostas->contem(QStringLiteral("aceito pela SEFAZ"))) << textos();
        db::sql::Statement st = db::sql::exec(banco(), QStringLiteral("SELECT Cancelado, Documento FROM Vendas ORDER BY Chave"));
        for (const char* fica : {"o primeiro fica", "o segundo fica"}) {
            ASSERT_TRUE(st->next());
            EXPECT_TRUE(st->value(0).isNull()) << fica;
        }
        ASSERT_TRUE(st->next());
        EXPECT_FALSE(st->value(0).isNull()) << "o terceiro cancelado; " << textos();
    }

    // A cargo manifest for the day's valid document: "MDF eletrônico" from
    // the menu, the header typed, the document picked with Enter in the
    // picker, then "Registrar MDFe" issues it through the local stand-in.
    void manifesto()
    {
        respostas->limpar();
        const int impressosAntes = int(respostas->pdfs.size());
        comDialogos([&] { abrirMenu(QStringLiteral("MDFeletronico1")); },
                    [&](QWidget* modal) {
                        auto* w = qobject_cast<fiscal::TFMDFEletronico*>(modal);
                        if (!w) return;
                        clicar(w->DBNavigator2->BotaoDe(ui::DBNavigator::Incluir));
                        for (const auto& [campo, texto] : {std::pair{"PlacaPrincipal", "ABC1D23"}, std::pair{"TaraPrincipal", "12500"},
                                                           std::pair{"Condutor", "JOÃO DA SILVA"}, std::pair{"CPF", "12345678909"}})
                            digitar(w->Edit(QLatin1String(campo)), QString::fromUtf8(texto), Qt::Key_Return);
                        digitar(w->DBCBUF, QStringLiteral("SP"));
                        digitar(w->DBLCBCidade, QStringLiteral("Campinas"));
                        this->fotografar(w, QStringLiteral("TFMDFEletronico-digitado"));
                        clicar(w->DBNavigator5->BotaoDe(ui::DBNavigator::Gravar));
                        w->AbrirSeletor = [&](fiscal::TFMDFeVendas& p) {
                            janelateste::Abrir(p);
                            this->fotografar(&p, QStringLiteral("TFMDFeVendas"));
                            EXPECT_EQ(p.DBGrid1->model()->rowCount(), 2) << "só os conhecimentos válidos";
                            p.DBGrid1->setFocus();
                            QTest::keyClick(p.DBGrid1, Qt::Key_Return);
                        };
                        w->AdicionarVendas1->trigger();
                        QApplication::processEvents();
                        clicar(w->SBRegistrar);
                        this->fotografar(w, QStringLiteral("TFMDFEletronico-registrado"));
                        // The date and time, protocol and number show whole.
                        const QList<varredura::Achado> cortes = varredura::TextosCortados(w);
                        EXPECT_TRUE(cortes.isEmpty()) << varredura::Listar(cortes).toStdString();
                        w->reject();
                    });
        db::sql::Statement st = db::sql::exec(banco(), QStringLiteral("SELECT Documento, Protocolo FROM MDFeCabecalho"));
        ASSERT_TRUE(st->next()) << textos();
        EXPECT_FALSE(st->value(1).toString().isEmpty()) << "sem protocolo; " << textos();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MDFeDetalhe")).toInt(), 1);
        // The issue wrote the DAMDFE's file; no default printer here, so the
        // print dialog is offered, as for the DACTE, and the clerk prints to
        // a PDF of his. Nothing of a successful issue shows as an error.
        const QDir pasta(this->tmp.filePath(QStringLiteral("fiscal/PdfMDFe")));
        const QStringList gravados = pasta.entryList({QStringLiteral("*.PDF")}, QDir::Files);
        ASSERT_EQ(gravados.size(), 1) << textos();
        const QString damdfe = verPdf(pasta.filePath(gravados.first()), QStringLiteral("DAMDFE"));
        EXPECT_TRUE(damdfe.contains(QStringLiteral("ABC1D23"))) << damdfe.toStdString();
        ASSERT_EQ(respostas->pdfs.size(), impressosAntes + 1) << textos();
        const QString impresso = verPdf(respostas->pdfs.last(), QStringLiteral("DAMDFE-impresso"));
        EXPECT_TRUE(impresso.contains(QStringLiteral("ABC1D23"))) << impresso.toStdString();
        for (const ui::Pergunta& p : respostas->perguntas()) EXPECT_NE(p.tipo, ui::Pergunta::Tipo::Erro) << p.texto.toStdString();
    }

    // A new Itaú collection account on the "Operações" tab, typed and left
    // at its defaults ("Pré impresso" unticked).
    void contaItau()
    {
        QWidget* w = abrirMenu(QStringLiteral("TBCadastro"));
        ASSERT_TRUE(w);
        auto* abas = controle<QTabWidget>(w, "PageControl1");
        ASSERT_TRUE(abas);
        abas->setCurrentIndex(TFCadastros::Operacoes);
        QApplication::processEvents();
        auto* movimento = controle<ui::DBNavigator>(w, "DBNMovOperacoes");
        auto* gravacao = controle<ui::DBNavigator>(w, "DBNavigator20");
        ASSERT_TRUE(movimento && gravacao);
        clicar(movimento->BotaoDe(ui::DBNavigator::Incluir));
        preencher(w, {{"DBEOperacao", "02"}, {"DBCBDescricaoOperacao", "Banco Itaú S.A."}, {"DBEAgencia", "1234"},
                      {"DBECC", "56789"}, {"DBEDGCC", "0"}, {"DBEBancoCheque", "341"}, {"DBENN", "1000"},
                      {"DBECarteira", "109"}});
        auto* preImpresso = controle<QCheckBox>(w, "DBCBPreImpresso");
        ASSERT_TRUE(preImpresso);
        EXPECT_FALSE(preImpresso->isChecked());
        foto(QStringLiteral("TFCadastros-conta-itau"));
        respostas->limpar();
        clicar(gravacao->BotaoDe(ui::DBNavigator::Gravar));
        EXPECT_TRUE(respostas->textos().isEmpty()) << textos();
        const QVariant gravado = valor(QStringLiteral("SELECT PreImpresso FROM Operacoes WHERE Operacao = ?"), {ContaItau});
        EXPECT_EQ(valor(QStringLiteral("SELECT Descricao FROM Operacoes WHERE Operacao = ?"), {ContaItau}).toString(),
                  QStringLiteral("Banco Itaú S.A."));
        // Left unticked on a new row, the box stores "F": the slips then go
        // to the bar-coded layout, not to the text form.
        EXPECT_EQ(gravado.toString(), QStringLiteral("F"));
        fecharJanelas();
        EXPECT_EQ(valor(QStringLiteral("SELECT PreImpresso FROM Operacoes WHERE Operacao = ?"), {ContaItau}).toString(),
                  QStringLiteral("F"));
    }

    // The slips of the day's documents, from each one's "Duplicata" button:
    // the clerk marks its instalments "PP" in the grid and picks the Itaú
    // account in the account dialog; each slip goes to a PDF of its own with
    // the bar code. The first document has two instalments, the second three:
    // each PDF is its own título's slip (number, due date, amount, nosso
    // número, digitable line), and each título keeps its own nosso número.
    void boletos()
    {
        QWidget* w = abrirMenu(QStringLiteral("TBVendas2"));
        ASSERT_TRUE(w);
        QAbstractButton *primeiro = nullptr, *proximo = nullptr;
        if (auto* nav = controle(w, "DBNNavVendas"))
            for (auto* b : nav->template findChildren<QToolButton*>()) {
                if (b->toolTip() == u"Primeiro") primeiro = b;
                if (b->toolTip() == u"Próximo") proximo = b;
            }
        clicar(primeiro);
        const std::optional<ContaCobranca> conta = LerContaCobranca(banco().connection(), ContaItau);
        ASSERT_TRUE(conta);
        for (const auto& [documento, parcelas] : {std::pair{"000042", 2}, std::pair{"000043", 3}}) {
            SCOPED_TRACE(documento);
            if (controle<QLineEdit>(w, "DBEDocumento")->text() != QLatin1String(documento)) clicar(proximo);
            ASSERT_EQ(controle<QLineEdit>(w, "DBEDocumento")->text(), QLatin1String(documento));
            const QString chave = valor(QStringLiteral("SELECT Chave FROM Vendas WHERE Documento = ?"),
                                        {QString::fromLatin1(documento)}).toString();
            // Every instalment gets a slip: "T" typed in its "PP" cell.
            auto* car = controle<QTableView>(w, "DBGCAR");
            ASSERT_TRUE(car);
            ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Criador = 'V'"), {chave}).toInt(),
                      parcelas);
            for (int linha = 0; linha < parcelas; ++linha) {
                car->setFocus(Qt::MouseFocusReason);
                car->setCurrentIndex(car->model()->index(linha, 2));
                QTest::keyClick(car, 'T');
                // The cell's editor, opened by the key, takes Enter.
                QWidget* editor = nullptr;
                for (QLineEdit* e : car->viewport()->template findChildren<QLineEdit*>())
                    if (e->isVisible()) editor = e;
                QTest::keyClick(editor ? editor : static_cast<QWidget*>(car), Qt::Key_Return);
                QApplication::processEvents();
            }
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND PP = 'T'"), {chave}).toInt(),
                      parcelas);
            respostas->limpar();
            const int antes = int(respostas->pdfs.size());
            naContaItau([&] { clicar(controle<QAbstractButton>(w, "SBNF")); }, QStringLiteral("boletos"));
            foto(QStringLiteral("TFVendas2-duplicatas-") + QLatin1String(documento));
            ASSERT_EQ(respostas->pdfs.size(), antes + parcelas) << textos();
            // The títulos in the order of their slips, as stored now.
            struct Titulo { QString documento, nossoNumero, cheque, linha; QDate vencimento; Currency valor; };
            QList<Titulo> titulos;
            {
                db::sql::Statement st = db::sql::exec(
                    banco(),
                    QStringLiteral("SELECT Documento, NossoNumero, Cheque, Vencimento, Valor, Portador, Emissao FROM CAReceber "
                                   "WHERE Chave = ? AND Criador = 'V' ORDER BY Vencimento, Chave2"),
                    {chave});
                while (st->next()) {
                    Titulo t{st->value(0).toString(), st->value(1).toString(), st->value(2).toString(), {},
                             db::sql::fromDb(banco().backend(), db::FieldType::Date, st->value(3)).toDate(),
                             Currency::fromDouble(st->value(4).toDouble())};
                    // The slip's bar code, rebuilt from the título's kept number.
                    t.linha = MontarBoletoFrete(*conta,
                                                {st->value(5).toString(), t.cheque,
                                                 db::sql::fromDb(banco().backend(), db::FieldType::Date, st->value(6)).toDate(),
                                                 t.vencimento},
                                                QString::fromLatin1(documento), t.valor, t.vencimento)
                                  .LinhaDigitavel;
                    titulos << t;
                }
            }
            ASSERT_EQ(titulos.size(), parcelas);
            const auto soDigitos = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("[^0-9]"))); };
            QSet<QString> numeros;
            for (int i = 0; i < parcelas; ++i) {
                SCOPED_TRACE(titulos[i].documento.toStdString());
                const Titulo& t = titulos[i];
                // One number per título, in Cheque and where the bank reads it.
                EXPECT_FALSE(t.nossoNumero.isEmpty());
                EXPECT_EQ(t.nossoNumero, t.cheque);
                numeros.insert(t.nossoNumero);
                const QString texto = verPdf(respostas->pdfs[antes + i], QStringLiteral("boleto-") + t.documento.right(3).remove(u'/'));
                // The Itaú layout: the bank's code with its digit, the payer's billing address.
                EXPECT_TRUE(texto.contains(QStringLiteral("341-7"))) << texto.toStdString();
                EXPECT_TRUE(texto.contains(QStringLiteral("RUA DAS PALMEIRAS, 20"))) << texto.toStdString();
                EXPECT_TRUE(texto.contains(QStringLiteral("Campinas"))) << texto.toStdString();
                // Its own título: number, due date, amount, nosso número and line.
                EXPECT_TRUE(texto.contains(t.documento)) << texto.toStdString();
                EXPECT_TRUE(texto.contains(t.vencimento.toString(QStringLiteral("dd/MM/yyyy")))) << texto.toStdString();
                EXPECT_TRUE(texto.contains(QStringLiteral("150,00"))) << texto.toStdString();
                EXPECT_TRUE(texto.contains(t.nossoNumero)) << texto.toStdString();
                EXPECT_FALSE(t.linha.isEmpty());
                EXPECT_TRUE(soDigitos(texto).contains(soDigitos(t.linha))) << t.linha.toStdString() << "\n" << texto.toStdString();
                for (int j = 0; j < parcelas; ++j)
                    if (j != i) {
                        EXPECT_FALSE(texto.contains(titulos[j].documento)) << titulos[j].documento.toStdString();
                        EXPECT_FALSE(texto.contains(titulos[j].nossoNumero)) << titulos[j].nossoNumero.toStdString();
                    }
            }
            EXPECT_EQ(numeros.size(), parcelas);
        }
        fecharJanelas();
    }

    // "Cobrança automática" of the receivables window: the clerk picks the
    // Itaú account in the run's dialog; the new file in the remittance
    // folder, read back.
    QStringList remessa()
    {
        const QDir pasta(this->tmp.path());
        const QStringList antes = pasta.entryList({QStringLiteral("*")}, QDir::Files);
        QWidget* w = abrirMenu(QStringLiteral("TBCARBaixa"));
        EXPECT_TRUE(w);
        if (!w) return {};
        respostas->limpar();
        comDialogos([&] { clicar(controle<QAbstractButton>(w, "SBCobrancaAut")); },
                    [&](QWidget* modal) {
                        auto* d = qobject_cast<TFConfOperacao3*>(modal);
                        if (!d) return;
                        d->CBOperacao->setFocus(Qt::MouseFocusReason);
                        d->CBOperacao->setCurrentIndex(d->CBOperacao->findData(ContaItau));
                        this->fotografar(d, QStringLiteral("TFConfOperacao3-escolhida"));
                        clicar(d->BBOK);
                    });
        foto(QStringLiteral("TFCARBaixa-remessa"));
        fecharJanelas();
        QStringList novos;
        for (const QString& f : pasta.entryList({QStringLiteral("*")}, QDir::Files))
            if (!antes.contains(f) && !f.endsWith(u".ini") && !f.endsWith(u".pdf")) novos << pasta.filePath(f);
        EXPECT_EQ(novos.size(), 1) << novos.join(u' ').toStdString() << "; " << textos();
        if (novos.isEmpty()) return {};
        QFile f(novos.first());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(respostas->contem(QStringLiteral("Processo realizado com sucesso."))) << textos();
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // The bank's return file (Itaú, 400 columns) paying one slip:
    // the record as the bank writes it, fields at their columns.
    QString arquivoRetorno(const QString& nossoNumero, const QString& documento, Currency valor, const QDate& vencimento)
    {
        const auto linha = [](std::initializer_list<std::pair<int, QString>> campos) {
            QString l(400, u' ');
            for (const auto& [coluna, texto] : campos) l.replace(coluna - 1, texto.size(), texto);
            return l;
        };
        const QString hoje = QDate::currentDate().toString(QStringLiteral("ddMMyy"));
        const QString centavos = QStringLiteral("%1").arg(valor.cents(), 13, 10, QChar(u'0'));
        const QStringList linhas = {
            linha({{1, QStringLiteral("02RETORNO01COBRANCA")}, {27, QStringLiteral("123400567890")},
                   {77, QStringLiteral("341BANCO ITAU SA")}, {395, QStringLiteral("000001")}}),
            linha({{1, QStringLiteral("1")}, {38, documento}, {63, nossoNumero}, {109, QStringLiteral("06")}, {111, hoje},
                   {147, vencimento.toString(QStringLiteral("ddMMyy"))}, {153, centavos}, {254, centavos}, {296, hoje},
                   {395, QStringLiteral("000002")}}),
            linha({{1, QStringLiteral("9201341")}, {395, QStringLiteral("000003")}}),
        };
        const QString arquivo = this->tmp.filePath(QStringLiteral("retorno/RET%1.RET").arg(hoje));
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        return arquivo;
    }

    // "Retorno da cobrança automática" of the receivables window: the
    // account picked in its dialog, the file typed in the file dialog.
    void retorno(const QString& arquivo)
    {
        QWidget* w = abrirMenu(QStringLiteral("TBCARBaixa"));
        ASSERT_TRUE(w);
        respostas->limpar();
        naContaItau([&] { clicar(controle<QAbstractButton>(w, "SpeedButton2")); }, QStringLiteral("retorno"),
                    [&](QWidget* modal) {
                        auto* f = qobject_cast<QFileDialog*>(modal);
                        auto* nome = f ? f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
                        ASSERT_TRUE(nome);
                        nome->setText(arquivo);
                        QTest::keyClick(nome, Qt::Key_Return);
                    });
        foto(QStringLiteral("TFCARBaixa-retorno"));
        fecharJanelas();
    }

    // The remittance as the clerk checks it before sending it: header,
    // one record per slip printed (payer's address and city in it), the
    // trailer, records numbered one after the other; each record carries
    // the nosso número printed on its slip (63-70).
    void remessaConferida()
    {
        const QStringList linhas = remessa();
        ASSERT_EQ(linhas.size(), 7) << linhas.join(u'\n').toStdString();
        EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("01REMESSA01COBRANCA       123400567890")));
        for (int i = 0; i < linhas.size(); ++i) {
            EXPECT_EQ(linhas[i].size(), 400) << i;
            EXPECT_EQ(linhas[i].right(6), QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0'))) << i;
        }
        QStringList enviados, impressos;
        for (const QString& l : linhas.mid(1, 5)) {
            EXPECT_TRUE(l.contains(QStringLiteral("MARIA DOS SANTOS"))) << l.toStdString();
            EXPECT_TRUE(l.contains(QStringLiteral("CAMPINAS"))) << l.toStdString();
            enviados << l.mid(62, 8);
        }
        db::sql::Statement st = db::sql::exec(
            banco(), QStringLiteral("SELECT NossoNumero FROM CAReceber WHERE Portador = ? AND Cancelado = 'F'"), {ContaItau});
        while (st->next()) impressos << st->value(0).toString().left(8);
        enviados.sort();
        impressos.sort();
        EXPECT_EQ(enviados, impressos);
        EXPECT_FALSE(enviados.contains(QStringLiteral("00000000"))) << enviados.join(u' ').toStdString();
        EXPECT_TRUE(linhas.last().startsWith(u'9'));
    }

    // The bank pays the second slip of the first document. Its return names
    // the slip's nosso número: that título is settled, and only it.
    void retornoConferido()
    {
        const Currency antes = emAberto();
        const QString nossoNumero =
            valor(QStringLiteral("SELECT NossoNumero FROM CAReceber WHERE Documento = ?"), {QStringLiteral("000042P2/2")})
                .toString();
        ASSERT_FALSE(nossoNumero.isEmpty());
        const QDate vencimento = db::sql::fromDb(banco().backend(), db::FieldType::Date,
                                                 valor(QStringLiteral("SELECT Vencimento FROM CAReceber WHERE Documento = ?"),
                                                       {QStringLiteral("000042P2/2")}))
                                     .toDate();
        // The bank's 8 digits of the number (its check digit goes elsewhere in the record).
        retorno(arquivoRetorno(nossoNumero.left(8), QStringLiteral("000042P2/2"), Currency::fromCents(15000), vencimento));
        EXPECT_TRUE(respostas->contem(QStringLiteral("Processo realizado com sucesso."))) << textos();
        EXPECT_EQ(emAberto(), antes - Currency::fromCents(15000));
        EXPECT_FALSE(valor(QStringLiteral("SELECT Recebimento FROM CAReceber WHERE Documento = ?"), {QStringLiteral("000042P2/2")})
                         .isNull());
        EXPECT_TRUE(valor(QStringLiteral("SELECT Recebimento FROM CAReceber WHERE Documento = ?"), {QStringLiteral("000042P1/2")})
                        .isNull());
    }

    Currency emAberto()
    {
        return Currency::fromDouble(valor(QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Recebimento IS NULL AND "
                                                         "(Cancelado IS NULL OR Cancelado <> 'T')"))
                                        .toDouble());
    }

    // "Baixar" on the receivables window: the first open title (the list's
    // current row), its settlement dialog filled as the clerk does (the cash
    // account, the amount as proposed, no voucher) and confirmed.
    void baixa()
    {
        const Currency antes = emAberto();
        const int caixaAntes = valor(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt();
        QWidget* w = abrirMenu(QStringLiteral("TBCARBaixa"));
        ASSERT_TRUE(w);
        respostas->limpar();
        Currency proposto;
        comDialogos([&] { clicar(controle<QAbstractButton>(w, "SBBaixa")); },
                    [&](QWidget* modal) {
                        auto* d = qobject_cast<TFConfOperacao*>(modal);
                        if (!d) return;
                        digitar(d->CBOperacao, QStringLiteral("01"));
                        if (d->CBComprovante->isChecked()) d->CBComprovante->click();
                        proposto = Currency::fromDouble(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                            .toDouble(QString(d->EValor->text()).remove(QStringLiteral("R$")).trimmed()));
                        this->fotografar(d, QStringLiteral("TFConfOperacao-preenchido"));
                        clicar(d->BBOK);
                    });
        foto(QStringLiteral("TFCARBaixa-baixado"));
        fecharJanelas();
        EXPECT_EQ(proposto, Currency::fromCents(15000)) << textos();
        // One title settled, its cash row written, the rest still open.
        EXPECT_EQ(emAberto(), antes - Currency::fromCents(15000)) << textos();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt(), caixaAntes + 1) << textos();
    }

    // The cash book: the day's deposit typed as a cash row (Enter from box
    // to box), posted, and its counter-entry into the Itaú account through
    // "Lançar contrapartida" and its operation dialog.
    void livroCaixa()
    {
        const int antes = valor(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt();
        QWidget* w = abrirMenu(QStringLiteral("TBCaixa"));
        auto* caixa = qobject_cast<TFLan_Caixa*>(w);
        ASSERT_TRUE(caixa);
        clicar(caixa->DBNavigator9->BotaoDe(ui::DBNavigator::Incluir));
        for (const auto& [campo, texto] :
             {std::pair{"Data", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
              std::pair{"Documento", QStringLiteral("DEP01")}, std::pair{"Historico", QStringLiteral("DEPÓSITO NO ITAÚ")},
              std::pair{"Valor", QStringLiteral("-100,00")}, std::pair{"Operacao", QStringLiteral("01")}})
            digitar(caixa->Controle(QStringLiteral("DBE") + QLatin1String(campo)), texto, Qt::Key_Return);
        foto(QStringLiteral("TFLan_Caixa-digitado"));
        respostas->limpar();
        clicar(caixa->DBNavigator9->BotaoDe(ui::DBNavigator::Gravar));
        EXPECT_TRUE(respostas->textos().isEmpty()) << textos();
        naContaItau([&] { caixa->findChild<QAction*>(QStringLiteral("Lanarcontrapartida1"))->trigger(); },
                    QStringLiteral("contrapartida"));
        foto(QStringLiteral("TFLan_Caixa-contrapartida"));
        fecharJanelas();
        db::sql::Statement st = db::sql::exec(
            banco(), QStringLiteral("SELECT Operacao, Valor FROM Caixa WHERE Documento = ? ORDER BY Chave"), {QStringLiteral("DEP01")});
        QStringList linhas;
        while (st->next())
            linhas << st->value(0).toString() + u' ' + Currency::fromDouble(st->value(1).toDouble()).toPlainString();
        // Out of the cash drawer, into the bank: nothing else.
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("01 -100.0000"), QStringLiteral("02 100.0000")})) << textos();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt(), antes + 2);
    }

    // Page 1 of a PDF the program printed, as a picture beside the
    // screenshots; its text (pdftotext, layout kept).
    QString verPdf(const QString& pdf, const QString& nome)
    {
        if (!this->pastaTelas.isEmpty()) {
            const QString base = QDir(this->pastaTelas).filePath(
                QStringLiteral("%1-%2-%3").arg(++this->fotos, 3, 10, QChar(u'0')).arg(B::tipo == db::Backend::SQLite ? "sqlite" : "firebird", nome));
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base});
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    std::unique_ptr<Balconista> respostas;
    QElapsedTimer relogio;
    QString clienteNovo;
    QStringList chavesCTe;
};

using Bancos = ::testing::Types<bancoteste::SQLite, bancoteste::Firebird>;
TYPED_TEST_SUITE(DiaDoBalcao, Bancos);

TYPED_TEST(DiaDoBalcao, DoCadastroDaEmpresaAoLivroCaixa)
{
    using D = DiaDoBalcao<TypeParam>;
    const std::pair<const char*, void (D::*)()> passos[] = {
        {"empresa", &D::empresa},           {"cliente", &D::cliente},     {"conhecimentos", &D::conhecimentos},
        {"cancelamento", &D::cancelamento}, {"manifesto", &D::manifesto}, {"conta Itaú", &D::contaItau},
        {"boletos", &D::boletos},           {"remessa", &D::remessaConferida}, {"retorno", &D::retornoConferido},
        {"baixa", &D::baixa},               {"livro caixa", &D::livroCaixa},
    };
    QString tempos;
    qint64 anterior = 0;
    for (const auto& [nome, passo] : passos) {
        SCOPED_TRACE(nome);
        ASSERT_NO_FATAL_FAILURE((this->*passo)());
        const qint64 agora = this->relogio.elapsed();
        tempos += QStringLiteral(" %1 %2;").arg(QString::fromUtf8(nome)).arg(agora - anterior);
        anterior = agora;
    }
    std::printf("[dia do balcão] %lld ms:%s\n", qlonglong(this->relogio.elapsed()), qPrintable(tempos));
    // Whatever wrote them (windows, rules, the return file), every date and
    // date-time column of the program holds one text per day.
    EXPECT_EQ(bancoteste::DatasForaDaForma(this->banco()), QStringList());
}

}
