#pragma once
// "NF Eletrônica de serviço": the window that issues the NFS-e of the
// current contract title while it is created (EmissaoNFSe). It shows itself
// only to display a failed validation, in its group "Resultado da Validação
// de Schema XML".
#include "fiscal/EmissaoNFSe.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace fiscal {

class TFNFEletronicaServicoContratos : public QDialog {
    Q_OBJECT
public:
    TFNFEletronicaServicoContratos(db::Database& banco, qint64 chave2, QWidget* parent = nullptr,
                                   AmbienteNFSe ambiente = AmbientePadraoNFSe(), bool executar = true);

    void FormCreate();
    ResultadoNFSe Resultado() const { return m_resultado; }
    // The panel filled with a validation failure (the window is shown modally
    // unless `modal` is false, as the tests and the screenshot ask).
    void MostrarValidacao(const ValidacaoFalhaNFSe& v, bool modal = true);

    QGroupBox* GBResultado = nullptr;
    QLineEdit* EResultado = nullptr;
    QPlainTextEdit* MResultado = nullptr;
    bool MostrarModal = true;

private:
    db::Database& m_banco;
    qint64 m_chave2;
    AmbienteNFSe m_amb;
    ResultadoNFSe m_resultado = ResultadoNFSe::Interrompida;
};

}
