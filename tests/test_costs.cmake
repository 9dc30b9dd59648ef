# Read by ctest after each test folder's discovered tests: every test that runs for half a minute
# or more under the sanitizers gets its seconds there (rounded up to ten) as its COST, so that a
# parallel run starts the longest first, also without timings of an earlier run, and does not end
# waiting on a long test started last. Names as gtest gives them, without the "  # GetParam() = "
# note of a parameterised test; a name the folder does not hold is passed over.
set(_tavo_costs
    450 StrengthSweepTest/WeakerMasonrySweep.NeverCarriesMoreOnEitherRoadAndTheRoadsAgree/two_span
    430 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_random_bridge
    330 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_200_tenths_fixed_blocks
    250 ExamplesAndFixtures/ExampleBracketTest.FactorsLieInTheBracket/two_span_at_15
    250 AnalyseProjectSimplexTest.EveryLeastForceChoiceThatEndsIsTaken
    200 StrengthSweepTest/BothTableRoads.SettleOnTheSameFactors/three_ring_span_relaxed
    180 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_50_tenths_mixed
    170 SolverMenu.AnalyseOnPcxChosenInTheMenuShowsAndDrawsTheSimplexResult
    170 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_mixed
    160 AnalyseProjectExternalTest.BothExternalRoadsAgreeWithTheInternalSimplexEverywhere
    160 AnalyseProjectExternalTest.PcxRunsTheCrushingPassesAndXpressRefusesThem
    160 DippingSpringings.CuttingASupportIntoMoreBlocksNeverRaisesAFactor
    160 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_20_tenths_mixed
    170 EditorRoundTrip.LoadFactorsStayTheSame
    150 GeneratedBridges.ExternalRoadsAgreeWithTheInternalSimplexOnEveryCase
    150 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_200_tenths_staggered
    150 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_200_tenths_mixed
    140 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_50_tenths_staggered
    130 ExamplesAndFixtures/ExampleBracketTest.FactorsLieInTheBracket/two_span_at_2
    130 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_20_tenths_fixed_blocks
    120 AnalyseProjectExternalTest.AKilledRunnersScratchFolderGoesAtTheNextStart
    120 GeneratedBridges.EngineAndInternalSimplexAgree
    120 InternalSimplex.AFalseRayOfABadlyScaledDeadLoadCheckIsRefused
    120 GeneratedBridges/WeakerMasonry.NeverCarriesMoreAndTheRoadsAgree/seed_15
    120 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_fixed_blocks
    110 AnalyseProjectSimplexTest.ThinRingsAndOneAxleSpansSolveAsClpSolvesTheirProgramme
    110 GeneratedBridges/WeakerMasonry.NeverCarriesMoreAndTheRoadsAgree/seed_1
    110 StrengthSweepTest.NearLockedRingsSettleOrGiveNoFactor
    110 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_20_tenths_staggered
    110 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_50_tenths_fixed_blocks
    110 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_staggered
    100 DippingSpringings.MirrorImagesAgreeOnEveryRoad
    100 StrengthSweepTest/BothTableRoads.SettleOnTheSameFactors/two_span_crushing_cliff
    100 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_one_block_ends
    100 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_explicit_angles
    90 AnalyseProjectSimplexTest.EveryExampleSolvesEveryCaseAndTheLowestIsCritical
    90 AnalyseProjectSimplexTest.FiniteStrengthPassesLowerTheFactorAsTheEngineDoes
    90 EngineIterationBound.ALargeCrushingBridgeStartsItsCrushingFromTheRigidEquilibrium
    90 GeneratedBridges.ABridgeOnlyItsVehicleHoldsUpHasNoFactorOnAnyRoad
    90 GeneratedBridges.MirrorImagesGiveEqualFactors
    90 RunnerReport.WholeReportsMatchTheReviewedFiles
    90 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_20_tenths_one_block_ends
    90 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_20_tenths_vehicles
    90 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_vehicles
    80 GeneratedBridges/WeakerMasonry.NeverCarriesMoreAndTheRoadsAgree/seed_2
    80 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_dipping_springings
    80 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_user_shapes
    80 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_5_tenths_multi_block_supports
    70 AnalyseWindow.TableRoadAnalysesEachProjectToItsCarryingCapacity
    70 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_200_tenths_one_block_ends
    60 AnalyseProjectSimplexTest.CrushingPassesGoOnWhenTheLeastForceSolveStalls
    60 AnalyseProjectSimplexTest.DegenerateProgrammesSolveAsClp
    60 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_50_tenths_one_block_ends
    60 StandInMinimum.TheStandInFindsGlpsolsMinimumOfEveryWrittenProgramme
    60 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_200_tenths_multi_block_supports
    60 AnalyseProjectSimplexTest.ACasesFactorDoesNotDependOnHowManyCasesTheBridgeHas
    50 EditorRoundTrip.OlderFilesGiveTheirFactorOnEveryRoadAsOkWritesThem
    50 GeneratedBridges.PassiveZonesOnlyResist
    50 GeneratedBridges/WeakerMasonry.NeverCarriesMoreAndTheRoadsAgree/seed_6
    50 ReaderAgreement.EachMutantReadsToItsOriginalInBothReadersOrIsRefusedByBothAtOneLine
    50 RunnerReport.EveryExampleOpensInTheWordProcessor
    50 StrengthSweepTest.EveryCaseIsCrushedAsIfAloneAndTheLowestIsCritical
    50 StrengthSweepTest.LargeCrushingBridgesGetTheDualSimplexAnswersFromTheBarrierProofs
    50 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_20_tenths_dipping_springings
    50 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_20_tenths_multi_block_supports
    40 AnalyseProjectSimplexTest.DeferredEliminationGivesTheFactorOfImmediateSteps
    40 CrushingBracketTest.TheTangentsHoldEveryEquilibriumTheChordsFind
    40 GeneratedBridges.ADippingSpringingBesideASupportOfSeveralBlocksGivesOneFactorOnEveryRoad
    40 GeneratedBridges.APierOfTwoBlocksStandsWhereOneBlockStands
    40 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_20_tenths_user_shapes
    40 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_50_tenths_vehicles
    40 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_50_tenths_dipping_springings
    40 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_50_tenths_fill_backing
    40 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_50_tenths_multi_block_supports
    30 StrengthSweepTest.ACaseWhosePassesEndUnsettledIsCriticalAndUndecided
    30 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_200_tenths_dipping_springings
    30 Strengths/GeneratedBracketTest.EveryRoadLiesAtOrBelowTheBound/at_200_tenths_fill_backing
)
list(LENGTH _tavo_costs _n)
math(EXPR _last "${_n} - 1")
set(_tavo_cost_names "")
set(_tavo_cost_values "")
foreach(_i RANGE 0 ${_last} 2)
    math(EXPR _j "${_i} + 1")
    list(GET _tavo_costs ${_i} _cost)
    list(GET _tavo_costs ${_j} _test)
    list(APPEND _tavo_cost_values ${_cost})
    list(APPEND _tavo_cost_names ${_test})
endforeach()
# The discovered tests' names are in the lists <executable>_TESTS.
get_cmake_property(_vars VARIABLES)
foreach(_var IN LISTS _vars)
    if(NOT _var MATCHES "_TESTS$")
        continue()
    endif()
    foreach(_full IN LISTS ${_var})
        string(REGEX REPLACE "  # GetParam\\(\\) = .*$" "" _short "${_full}")
        list(FIND _tavo_cost_names "${_short}" _k)
        if(_k GREATER -1)
            list(GET _tavo_cost_values ${_k} _cost)
            set_tests_properties("${_full}" PROPERTIES COST ${_cost})
        endif()
    endforeach()
endforeach()
