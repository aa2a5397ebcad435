/*
 * Builds the settings menus under Arquivo and keeps their check marks equal to the stored
 * configuration. The table of entradas() gives each entry its place, caption, object name and the
 * value a click stores; the profile entries of the NF menu are made from perfisVisiveis() instead.
 * A click writes through guardar or cliquePerfil, and both end in SincronizarMenuConfiguracoes,
 * which sets the marks afresh from ecf::Atual and perfil::Ativo. The object names connect the
 * parts: menus and actions are found again by them.
 */
#include "core/MenuConfiguracoes.h"

#include "core/BancoDados.h"
#include "core/ECF.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/UMenuPrincipal.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QMenu>

namespace core {

namespace {

using ecf::Campo;

// Guardar stores the entry's fixed value, Alternar stores "S" or "N" by the new check state, and
// Nada only shows a caption.
enum class Acao { Guardar, Alternar, Nada };

struct Entrada {
    const char* caminho;    // under Arquivo
    const char* legenda;
    const char* nome;       // object name of the action
    Acao acao;
    Campo campo;
    // Handed to ecf::Gravar as it stands. marcado() converts it to the type of its field, so the
    // text "1" of Custo is compared as the number 1, while Etiqueta stays text because it also has
    // letters.
    QVariant valor;
};

Entrada g(const char* caminho, const char* legenda, const char* nome, Campo campo, QVariant valor)
{
    return {caminho, legenda, nome, Acao::Guardar, campo, std::move(valor)};
}
Entrada nada(const char* caminho, const char* legenda, const char* nome)
{
    // The field is only a filler here: entries with Acao::Nada are skipped before it is read.
    return {caminho, legenda, nome, Acao::Nada, Campo::Tipo, {}};
}

// The order here is the order on the menu, and a submenu appears where its path is first used.
// Entries that share a field form a choice without an action group: the one whose value equals the
// stored one gets the mark.
const std::vector<Entrada>& entradas()
{
    static const std::vector<Entrada> v = {
        g("Configurações/Cálculo do custo/Fórmula", "Preço de compra + Frete + IPI", "FormulaCusto1", Campo::FormulaCusto, 1),
        g("Configurações/Cálculo do custo/Fórmula", "Preço de compra + Frete + IPI - ICMS", "FormulaCusto2", Campo::FormulaCusto, 2),
        g("Configurações/Cálculo do custo", "Média aritmética", "Custo1", Campo::Custo, "1"),
        g("Configurações/Cálculo do custo", "Substituir custo", "Custo2", Campo::Custo, "2"),
        nada("Configurações/Cálculo do preço ideal", "Margem simples", "Margemsimples1"),
        nada("Configurações/Cálculo do preço ideal", "Margem de contribuição", "Margemdecontribuicao1"),
        g("Configurações/Etiquetas/Produtos", "Grande", "Etiqueta1", Campo::Etiqueta, "1"),
        g("Configurações/Etiquetas/Produtos", "Pequena", "Etiqueta2", Campo::Etiqueta, "2"),
        g("Configurações/Etiquetas/Produtos", "A4 - 21,2 X 38,2 mm", "Etiqueta3", Campo::Etiqueta, "3"),
        g("Configurações/Etiquetas/Produtos", "Carta - 12,7 X 44,45 mm", "Etiqueta4", Campo::Etiqueta, "4"),
        g("Configurações/Etiquetas/Produtos", "Carta - 25,4 X 101,6 mm", "Etiqueta5", Campo::Etiqueta, "5"),
        g("Configurações/Etiquetas/Produtos", "A4 - 15,0 X 26,0 mm", "Etiqueta6", Campo::Etiqueta, "6"),
        g("Configurações/Etiquetas/Produtos", "Contínuo - 26,0 X 15,0 mm", "Etiqueta7", Campo::Etiqueta, "7"),
        g("Configurações/Etiquetas/Produtos", "Contínuo - 5 X 26,0 X 15,0 mm", "Etiqueta8", Campo::Etiqueta, "8"),
        g("Configurações/Etiquetas/Produtos", "Carta 3 X 25,4 X 66,7 mm", "Etiqueta9", Campo::Etiqueta, "9"),
        g("Configurações/Etiquetas/Produtos", "Continuo - 5 X 30,0 X 33,0 mm", "EtiquetaA", Campo::Etiqueta, "A"),
        g("Configurações/Etiquetas/Produtos", "Carta 3 X 16,93 X 44,45 mm", "EtiquetaD", Campo::Etiqueta, "D"),
        g("Configurações/Etiquetas/Produtos", "A4 - 2 X 30,7 X 92,3 mm", "EtiquetaE", Campo::Etiqueta, "E"),
        g("Configurações/Etiquetas/Produtos", "Carta 3 X 25,4 X 66,7 mm mod 2", "EtiquetaF", Campo::Etiqueta, "F"),
        g("Configurações/Etiquetas/Produtos", "Contínuo - 4 X 51,0 X 15,0 mm", "EtiquetaG", Campo::Etiqueta, "G"),
        g("Configurações/Etiquetas/Mala direta", "Padrão", "MDireta1", Campo::MDireta, "1"),
        g("Configurações/Etiquetas/Mala direta", "Contínuo - 2 X 89,0 X 23,4 mm", "MDireta2", Campo::MDireta, "2"),
        g("Configurações/Etiquetas/Mala direta", "Contínuo - 1 X 89,0 X 23,4 mm", "MDireta3", Campo::MDireta, "3"),
        g("Configurações/Etiquetas/Mala direta", "A4 - 2 X 105,0 X 33,0 mm", "MDireta4", Campo::MDireta, "4"),
        g("Configurações/Etiquetas/Mala direta", "Carta - 2 X 101,6 X 25,4 mm", "MDireta5", Campo::MDireta, "5"),
        g("Configurações/Etiquetas/Mala direta", "Contínuo - 1 X 45,00 X 150,00 mm", "MDireta6", Campo::MDireta, "6"),
        g("Configurações/IPI", "Total", "IPI1", Campo::IPI, 1),
        g("Configurações/IPI", "PP", "IPI2", Campo::IPI, 2),
        // Numbers without a profile switch: these three entries never do anything.
        nada("Configurações/IPI", "Tipo 12", "NF12"),
        nada("Configurações/IPI", "Tipo 28", "NF28"),
        nada("Configurações/IPI", "Tipo 43", "NF43"),
        g("Configurações/Produção", "Calcular custo", "Producao1", Campo::Producao, 1),
        g("Configurações/Produção", "Usar custo cadastrado", "Producao2", Campo::Producao, 2),
        {"Configurações", "Usar preço ideal", "Usarprecoideal1", Acao::Alternar, Campo::Ideal, {}},
        g("Configurações/TP", "1/2 Carta", "QtdLinhas31", Campo::QtdLinhas, 31),
        g("Configurações/TP", "Carta", "QtdLinhas62", Campo::QtdLinhas, 62),
        g("Configurações/Vendas / estoque", "Modelo 01", "VendasEstoque1", Campo::VendasEstoque, 1),
        g("Configurações/Vendas / estoque", "Modelo 02", "VendasEstoque2", Campo::VendasEstoque, 2),
        g("ECF", "Nenhum ECF I", "NenhumECF1", Campo::Tipo, 1),
        g("ECF", "Nenhum ECF II", "NenhumECF2", Campo::Tipo, 5),
        g("ECF", "ECF Corisco", "ECFCorisco1", Campo::Tipo, 4),
        g("ECF", "ECF Bematech", "ECFBematech1", Campo::Tipo, 6),
    };
    return v;
}

// Two digits at least: 9 gives "NF09" and 17 gives "NF17". SincronizarMenuConfiguracoes reads the
// number back from this name, so both must change together.
QString nomePerfil(int n) { return QStringLiteral("NF%1").arg(n, 2, 10, QLatin1Char('0')); }

// Profile entries shown in Configurações > NF: the default, the about box,
// the two that store a profile, and the installation's own switch.
QList<int> perfisVisiveis()
{
    QList<int> v = {0, 9, 17, 18};
    const int n = perfil::NumeroArmazenado();
    // A stored 12 that has a switch gives 0, 9, 12, 17, 18; a stored 17 is already there and is
    // not added twice.
    if (perfil::TemChave(n) && !v.contains(n)) v << n;
    std::sort(v.begin(), v.end());
    return v;
}

bool marcado(const Entrada& e)
{
    const ecf::Configuracao& c = ecf::Atual();
    switch (e.campo) {
    case Campo::Tipo: return c.Tipo == e.valor.toInt();
    // A yes or no field: the entry's own value plays no part.
    case Campo::Ideal: return c.Ideal;
    case Campo::Etiqueta: return c.Etiqueta == e.valor.toString();
    case Campo::MDireta: return c.MDireta == e.valor.toInt();
    case Campo::Custo: return c.Custo == e.valor.toInt();
    case Campo::FormulaCusto: return c.FormulaCusto == e.valor.toInt();
    case Campo::Producao: return c.Producao == e.valor.toInt();
    case Campo::IPI: return c.IPI == e.valor.toInt();
    case Campo::VendasEstoque: return c.VendasEstoque == e.valor.toInt();
    case Campo::QtdLinhas: return c.QtdLinhas == e.valor.toInt();
    // No entry of the table has this field; the marks of the profiles come from perfil::Ativo.
    case Campo::NF: return false;
    }
    return false;
}

// Walks the path one level at a time and creates the menus that are missing. "Configurações/IPI"
// finds or makes "menu:Arquivo/Configurações" and then "menu:Arquivo/Configurações/IPI", so
// entries with the same path land in the same menu.
QMenu* submenu(TFMenuPrincipal& w, const QString& caminho)
{
    QMenu* atual = w.MenuArquivo();
    QString chave = QStringLiteral("Arquivo");
    for (const QString& parte : caminho.split(u'/')) {
        chave += u'/' + parte;
        QMenu* m = w.findChild<QMenu*>(QStringLiteral("menu:") + chave);
        if (!m) {
            m = new QMenu(parte, atual);
            // The whole path goes into the name, so equal captions under different parents stay
            // apart. MontarMenuConfiguracoes also looks for the first of these names.
            m->setObjectName(QStringLiteral("menu:") + chave);
            // The two settings menus go before "Sair".
            if (atual == w.MenuArquivo() && w.AcaoSair()) atual->insertMenu(w.AcaoSair(), m);
            else atual->addMenu(m);
        }
        atual = m;
    }
    return atual;
}

// Stores a value; on failure shows the error. Either way the check marks then
// show what is stored.
void guardar(TFMenuPrincipal& w, Campo campo, const QVariant& valor)
{
    ui::ExecutarAcao([&] {
        ecf::Gravar(bd::Bancos().Database1, campo, valor);
    });
    // Qt has already flipped the clicked entry's mark when triggered arrives. Without this call a
    // failed write would leave the mark of a value that was not stored, and after a good one the
    // previous choice would stay checked beside the new one.
    SincronizarMenuConfiguracoes(w);
}

// Only 17 and 18 store a profile and 9 only opens a window. For any other number, 0 included, a
// click changes nothing and the final synchronising puts the mark back.
void cliquePerfil(TFMenuPrincipal& w, int n)
{
    if (n == 9) {
        w.Ajuda2Click();
    } else if (n == 17 || n == 18) {
        ui::ExecutarAcao([&] {
            // The write comes first: if it throws, the two calls after it are not reached and the
            // profile in use stays the stored one.
            ecf::Gravar(bd::Bancos().Database1, Campo::NF, n);
            perfil::DefinirNumeroArmazenado(n);
            perfil::Marcar(n, {n == 17 ? 18 : 17});
        });
    }
    SincronizarMenuConfiguracoes(w);
}

}

void MontarMenuConfiguracoes(TFMenuPrincipal& w)
{
    // The menu's own name shows that this window was built before; without the test a second call
    // would add each entry again.
    if (w.findChild<QMenu*>(QStringLiteral("menu:Arquivo/Configurações"))) {
        SincronizarMenuConfiguracoes(w);   // already built on this window
        return;
    }
    for (const Entrada& e : entradas()) {
        QMenu* m = submenu(w, QString::fromUtf8(e.caminho));
        auto* a = new QAction(QString::fromUtf8(e.legenda), m);
        a->setObjectName(QString::fromLatin1(e.nome));
        m->addAction(a);
        // The action is already on the menu at this point, so the entry is visible but has neither
        // a check mark nor a handler.
        if (e.acao == Acao::Nada) continue;
        a->setCheckable(true);
        // The handler outlives the loop. It may keep this pointer because the table is static and
        // constant, so its elements do not move.
        const Entrada* ep = &e;
        QObject::connect(a, &QAction::triggered, &w, [&w, ep](bool marcadoAgora) {
            // Clicking the entry that is already checked unchecks it in Qt; the state is ignored
            // for Guardar, the same value is stored again and the mark returns.
            if (ep->acao == Acao::Alternar) guardar(w, ep->campo, marcadoAgora ? QStringLiteral("S") : QStringLiteral("N"));
            else guardar(w, ep->campo, ep->valor);
        });
    }
    QMenu* nf = submenu(w, QStringLiteral("Configurações/NF"));
    // The list is worked out once per window: a profile number stored later adds no entry to a
    // menu already built.
    for (int n : perfisVisiveis()) {
        // mid(2) drops the "NF", so 17 is shown as "Tipo 17".
        auto* a = new QAction(n == 0 ? QStringLiteral("Brivanta") : QStringLiteral("Tipo ") + nomePerfil(n).mid(2), nf);
        a->setObjectName(nomePerfil(n));
        a->setCheckable(true);
        nf->addAction(a);
        QObject::connect(a, &QAction::triggered, &w, [&w, n] { cliquePerfil(w, n); });
    }
    SincronizarMenuConfiguracoes(w);
}

// Safe to call from the click handlers: setChecked does not emit triggered, so setting the marks
// stores nothing and does not call back here.
void SincronizarMenuConfiguracoes(TFMenuPrincipal& w)
{
    for (const Entrada& e : entradas()) {
        if (e.acao == Acao::Nada) continue;
        if (QAction* a = menu::Acao(w, QString::fromLatin1(e.nome))) a->setChecked(marcado(e));
    }
    // All actions are walked because a name may occur twice: with profile 12 stored, the window
    // has an "NF12" under IPI and another under NF. The one under IPI is not checkable, which is
    // how the test below tells them apart.
    for (QAction* a : w.findChildren<QAction*>()) {
        const QString nome = a->objectName();
        if (!nome.startsWith(u"NF") || !a->isCheckable()) continue;
        bool ok = false;
        const int n = nome.mid(2).toInt(&ok);
        // Actions whose name goes on with something other than a number after "NF" are left alone.
        if (ok) a->setChecked(perfil::Ativo(n));
    }
}

}
