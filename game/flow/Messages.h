#pragma once
// Every message type of the game bus. Only MainCtrl and UIManager send them;
// besides those two, the run recorder listens to the starts and ends of runs.
#include "game/flow/messages/GameRetry.h"
#include "game/flow/messages/GameStart.h"
#include "game/flow/messages/HelpTransition.h"
#include "game/flow/messages/LoadEnd.h"
#include "game/flow/messages/LoadTransition.h"
#include "game/flow/messages/LoadTransitionFinish.h"
#include "game/flow/messages/MainGameTransitionFinish.h"
#include "game/flow/messages/NextStage.h"
#include "game/flow/messages/Pause.h"
#include "game/flow/messages/SelectStage.h"
#include "game/flow/messages/StageClear.h"
#include "game/flow/messages/StageSelectTransition.h"
#include "game/flow/messages/TitleStart.h"
#include "game/flow/messages/TitleTransition.h"
#include "game/flow/messages/TitleTransitionFinish.h"
#include "game/flow/messages/Unpause.h"
