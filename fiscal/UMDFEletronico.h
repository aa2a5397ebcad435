#pragma once
// "MDF Eletrônico": the cargo manifests, one header per manifest with its
// vehicle, driver, insurance and toll voucher, the states of the trip and
// the freight documents it carries. A new manifest takes its number at
// once; the header is typed into only after the edit button; documents
// come from the picker (popup "Adicionar vendas", Ctrl+A).
#include "fiscal/ChaveAcesso.h"
#include "fiscal/MDFe.h"
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"

#include <QAction>
#include <QDialog>
#include <QToolButton>
#include <memory>

namespace fiscal {

class TFMDFeVendas;
class TFRel_MDFEletronico;

class TFMDFEletronico : public QDialog {
    Q_OBJECT
public:
    explicit TFMDFEletronico(db::Database& banco, QWidget* parent = nullptr);
    ~TFMDFEletronico() override;

    TabelaManifestos TMDFeCabecalho;
    db::Table TMDFeDetalhe, TMDFePercurso, TMunicipiosIBGE, TCidadesLookup, TClientes;

    ui::DBNavigator* DBNavigator1 = nullptr;   // first, prior, next, last
    ui::DBNavigator* DBNavigator2 = nullptr;   // insert
    ui::DBNavigator* DBNavigator3 = nullptr;   // delete
    ui::DBNavigator* DBNavigator4 = nullptr;   // edit
    ui::DBNavigator* DBNavigator5 = nullptr;   // post, cancel
    QToolButton* SBRegistrar = nullptr;
    QToolButton* SBEncerrar = nullptr;
    QToolButton* SBCancelar = nullptr;
    ui::DBComboBox* DBCBUF = nullptr;
    ui::DBLookupComboBox* DBLCBCidade = nullptr;
    ui::GradeEdicao* DBGPercurso = nullptr;
    ui::DBGrid* DBGDocumentos = nullptr;
    ui::DBGrid* DBGManifestos = nullptr;
    QAction* AdicionarVendas1 = nullptr;
    // The header field bound to `campo` (tests type into it).
    ui::DBEdit* Edit(const QString& campo) const;

    // The 44-digit key of the current manifest: the key it was written
    // under (ChaveDoManifesto), else of the clock's day; throws ErroFiscal.
    QString ChaveMDFe();
    // Posts the header when it is being typed, then opens the picker.
    void AdicionarVendasClick();
    // Runs the picker once it is created (tests drive it; empty: exec()).
    std::function<void(TFMDFeVendas&)> AbrirSeletor;

    // "Registrar MDFe": issues an open manifest, or reprints the DAMDFE of
    // an authorised one. "Cancelar MDFe" and "Encerrar MDFe" send the events.
    void SBRegistrarClick();
    void SBCancelarClick();
    void SBEncerrarClick();
    // What the handlers use; tests replace them. Empty: the machine's
    // clock, the default printer without dialog.
    std::function<QDateTime()> Relogio;
    std::function<bool(TFRel_MDFEletronico&, QString* erro)> Imprimir;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montarDatasets();
    void montarTela();
    void excluir();
    void emitirMDFe();
    void enviarEvento(EventoMDFe evento);
    void reimprimirMDFe();
    bool gravarDigitacao();
    void atualizarCabecalho();
    void executar(const std::function<void()>& passos);
    bool imprimirDAMDFE(TFRel_MDFEletronico& rel, const QString& pasta, const QString& chave);
    QDateTime agora() const;
    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_fonte, m_fonteDetalhe;
    QList<ui::DBEdit*> m_edits;
};

// The certificate name the MDF-e steps hold while the program runs.
QString CertificadoMDFeRetido();
void DefinirCertificadoMDFeRetido(const QString& nome);

void RegistrarMDFe();

}
