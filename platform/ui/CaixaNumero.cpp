/*
 * Reads the number typed in a plain box against a field's domain and, when it is refused, shows
 * why and leads the clerk back to the box. The other functions find a box's label and build the
 * field description.
 */
#include "platform/ui/CaixaNumero.h"

#include "platform/db/Schema.h"
#include "platform/ui/Mensagens.h"

#include <QLabel>
#include <QLineEdit>

namespace ui {

QString RotuloDaCaixa(const QWidget* caixa)
{
    if (!caixa) return {};
    // The search widens one parent at a time, so a label need not share the box's direct parent.
    for (const QWidget* p = caixa->parentWidget(); p; p = p->parentWidget())
        for (const QLabel* l : p->findChildren<QLabel*>())
            if (l->buddy() == caixa) {
                QString t = l->text();
                t.remove(u'&');
                t = t.trimmed();
                while (t.endsWith(u':')) t.chop(1);
                return t.trimmed();
            }
    return {};
}

CampoDaCaixa CampoDaColuna(const QString& tabela, const QString& coluna, const QString& nome)
{
    return {nome, db::DominioDe(tabela, coluna)};
}

CampoDaCaixa SemSinal(CampoDaCaixa campo)
{
    campo.dominio = formato::SemSinal(campo.dominio);
    return campo;
}

std::optional<Exact> NumeroDaCaixa(QLineEdit* caixa, const CampoDaCaixa& campo, std::optional<Exact> seVazio)
{
    const formato::NumeroDigitado n = formato::LerNumeroDigitado(caixa->text(), campo.dominio);
    if (n.leitura == formato::NumeroDigitado::Leitura::Numero) return n.valor;
    // A box with only a default to fall back on ends here; an empty box without one goes on to the
    // refusal below.
    if (n.vazio() && seVazio) return seVazio;
    ShowMessage(campo.recusa.isEmpty() ? formato::MensagemValorInvalido(caixa->text(), campo.nome) : campo.recusa);
    caixa->setFocus();
    caixa->selectAll();
    return std::nullopt;
}

}
